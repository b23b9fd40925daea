#pragma once

#include "foundation/CSVParserC.h"

// Fields 1 to 8 of one log line, the ones a read looks at, and how many
// fields the line has. A plain line is split here in one pass; any other line
// goes through CSVParserC and its fields are taken over.
class TavoLineFields {
public:
    static constexpr int kKept = 8;

    // Splits a line of printable ASCII, blanks and tabs, with no quote, as
    // CSVParserC with its defaults splits it: fields cut at commas, blanks
    // and tabs trimmed. Each kept field gets a NUL after it, written into the
    // line. False, the line unchanged, for any other line or one so long that
    // a field could reach the parser's limit.
    bool SplitPlain(char* line, int length);
    // The fields of the parser's last line.
    void Take(const CSVParserC& parser);

    int ColumnCount() const { return count_; }
    // False when the line has no field n or n is not kept.
    bool GetField(int n, const char** text, int* length) const {
        if (n < 1 || n > count_ || n > kKept) return false;
        *text = text_[n - 1];
        *length = length_[n - 1];
        return true;
    }

private:
    static bool EndsInField(const char* line, int length);
    void Keep(int n, const char* text, int length) {
        text_[n] = text;
        length_[n] = length;
    }
    void Trim(int n);

    int count_ = 0;
    const char* text_[kKept] = {};
    int length_[kKept] = {};
};
