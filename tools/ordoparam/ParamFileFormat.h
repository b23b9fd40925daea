#pragma once

#include <cstdio>
#include <string>

#include "foundation/StringC.h"

// The two parameter file formats: CSV records "set,'display',code,'value'"
// and plain files holding one value.

// One CSV record.
struct ParamRecordC {
    StringC setName;
    StringC displayName;
    StringC codeName;
    StringC value;
};

// Escapes a field for a CSV record: CRs dropped, the two characters \n made
// \\n, line feeds made \n, apostrophes doubled; with quote, enclosed in
// apostrophes.
StringC EscapeField(const StringC& text, bool quote);
// Undoes the \\n and \n escapes of EscapeField in one pass.
StringC UnescapeField(const StringC& text);

// The CSV line of a record, line feed included. Set and code names that hold
// a comma, an apostrophe, a CR or a line feed are quoted so they read back.
StringC CsvRecordText(const ParamRecordC& record);
// Appends the same line for the four fields of a record.
void AppendCsvRecord(std::string* line, const char* setName, const char* displayName, const char* codeName,
                     const char* value);

// Plain file content of a value: CR LF pairs made single line feeds.
StringC PlainFileText(const StringC& value);
// The apostrophe that encloses a quoted CSV field.
inline constexpr char kFieldQuote = '\'';
// A UTF-8 byte-order mark, skipped at the start of an import file.
inline constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

// The whole input as one value, CR LF read as LF, without a leading
// byte-order mark; false on a read error.
bool ReadPlainFile(FILE* in, StringC* value);

// Import or export file named after a parameter: autoPath/codeName, or the
// code name alone when autoPath is empty. False when the code name could lead
// out of autoPath ("/", "\", "." or "..").
bool AutoFilePath(const char* autoPath, const StringC& codeName, StringC* path);
