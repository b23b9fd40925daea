#pragma once

#include <cstdio>
#include <memory>

#include "ParamFileFormat.h"
#include "foundation/CSVParserC.h"

// Reads the lines of a parameter CSV file and splits them into records.
// Blanks and tabs are trimmed outside quotes only, so a quoted value keeps
// them; the value, and a quoted set or code name, are unescaped.
class ParamCsvReaderC {
public:
    // A line buffer of this size; longer lines are refused whole.
    static constexpr int kLineBuffer = 32000;

    enum LineKind { LINE_RECORD, LINE_EMPTY, LINE_PARSE_ERROR, LINE_COLUMN_COUNT };

    ParamCsvReaderC();

    // Reads the next line; false at the end of the input or on a read error.
    // A line of kLineBuffer - 1 characters or more before its line end is read
    // to its end and reported through tooLong. A UTF-8 byte-order mark at the
    // start of the input is skipped.
    bool ReadLine(FILE* in, bool* tooLong);
    // Splits the line read last; LINE_RECORD fills record.
    LineKind Split(ParamRecordC* record);
    // Fields of the line split last.
    int ColumnCount() const { return parser_.ColumnCount(); }

private:
    CSVParserC parser_;
    std::unique_ptr<char[]> line_;
    bool started_ = false;  // the first line was read
};
