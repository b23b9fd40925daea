#pragma once

#include "foundation/LinkedListC.h"
#include "foundation/StringC.h"

// Builds one line of separated fields. A field holding the separator, the
// quote character, CR or LF is quoted, its own quote characters doubled.
class CSVWriterC {
public:
    CSVWriterC() = default;
    virtual ~CSVWriterC() = default;

    bool setSeparator(char c);
    bool setQuote(char c);

    // The fields from the newest node of the list to the oldest (so a caller
    // adds them last field first), ended by "\r\n"; an empty list gives an
    // empty line. A null field is empty. Returns line.
    StringC& buildLine(StringC& line, LinkedListC<const char*>& fields);

private:
    char separator_[2] = {',', '\0'};
    char quote_[2] = {'"', '\0'};
};
