/*
 * Reads CSV input line by line and cuts each line into the four fields of a record. ReadLine fills
 * one fixed buffer and Split parses it, so Split belongs after a ReadLine that returned true
 * without reporting tooLong. Split goes over the line twice: CSVParserC delivers the texts, and
 * QuotedFields finds out which of them were quoted. That decides whether blanks are trimmed and
 * whether a name is unescaped.
 */
#include "ParamCsvReaderC.h"

#include <cstring>
#include <vector>

namespace {

constexpr char kSeparator = ',';
// Set, display name, code name and value, in this order. ImportCsvLine prints the same number as a
// literal in its message.
constexpr int kColumns = 4;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

StringC TrimBlanks(const StringC& text) {
    const char* s = text.CStr();
    int start = 0;
    int end = text.Length();
    while (start < end && IsBlank(s[start])) ++start;
    while (end > start && IsBlank(s[end - 1])) --end;
    return StringC(s, start, end - start);
}

// Which fields of a line CSVParserC opens with a quote, in its numbering: its
// states and field ends, without collecting text.
std::vector<bool> QuotedFields(const char* line) {
    enum { BEFORE, IN, QUOTED, QUOTED_Q, AFTER } state = BEFORE;
    std::vector<bool> quoted;
    bool current = false;
    auto endField = [&] {
        quoted.push_back(current);
        current = false;
    };
    char previous = 0;
    for (const char* p = line; *p != '\0' && *p != '\r' && *p != '\n'; previous = *p++) {
        const char c = *p;
        const bool separator = c == kSeparator;
        const bool quote = !separator && !IsBlank(c) && c == kFieldQuote;
        switch (state) {
            case BEFORE:
            case AFTER:
                if (separator) {
                    // In 'b' ,c the blank after the closing quote has already ended the field, so
                    // the comma behind it must not end it a second time.
                    if (state == BEFORE || !IsBlank(previous)) endField();
                    state = state == BEFORE ? AFTER : BEFORE;
                } else if (quote) {
                    current = true;
                    state = QUOTED;
                } else {
                    state = IsBlank(c) ? BEFORE : IN;
                }
                break;
            case IN:
                if (separator) {
                    endField();
                    state = AFTER;
                }
                break;
            case QUOTED:
                // May be the closing quote or the first of a doubled one; the next character
                // decides. In 'it''s' the second apostrophe of the pair leads back to QUOTED, and
                // the field goes on.
                if (quote) state = QUOTED_Q;
                break;
            case QUOTED_Q:
                if (quote) {
                    state = QUOTED;
                } else {
                    endField();
                    state = AFTER;
                }
                break;
        }
    }
    // A field still open at the end is ended, except an unclosed quoted one.
    if (state == IN || state == QUOTED_Q || state == AFTER) endField();
    return quoted;
}

}  // namespace

ParamCsvReaderC::ParamCsvReaderC() : line_(new char[kLineBuffer]) {
    parser_.SetQuote(kFieldQuote);
    parser_.SetSeparator(kSeparator);
    // The parser would not tell Split which blanks stood inside quotes, so it keeps them all and
    // Split trims the unquoted fields itself.
    parser_.trimLeading = false;
    parser_.trimTrailing = false;
    line_[0] = '\0';
}

bool ParamCsvReaderC::ReadLine(FILE* in, bool* tooLong) {
    int length = 0;
    int c = EOF;
    bool any = false;
    while ((c = getc_unlocked(in)) != EOF) {
        any = true;
        if (c == '\n') break;
        if (length < kLineBuffer - 1) line_[length] = static_cast<char>(c);
        // Stops at kLineBuffer, which marks a line that did not fit. The loop still reads to the
        // line feed, so the next call starts on a new line.
        if (length < kLineBuffer) ++length;
    }
    // Editors put it before the first set name; a line cut at the buffer stays too long.
    const bool first = !started_;
    started_ = true;
    if (first && length >= 3 && length < kLineBuffer && memcmp(line_.get(), kByteOrderMark, 3) == 0) {
        length -= 3;
        memmove(line_.get(), line_.get() + 3, length);
    }
    // CR LF counts as one line end.
    int content = length;
    // Only the count leaves out the CR; the buffer keeps it, and QuotedFields stops there. 31998
    // characters with CR LF give a length of 31999 but a content of 31998, which is still
    // accepted.
    if (c == '\n' && content > 0 && content < kLineBuffer && line_[content - 1] == '\r') --content;
    line_[length < kLineBuffer ? length : kLineBuffer - 1] = '\0';
    *tooLong = content >= kLineBuffer - 1;
    return any;
}

ParamCsvReaderC::LineKind ParamCsvReaderC::Split(ParamRecordC* record) {
    if (!parser_.ParseLine(line_.get())) return LINE_PARSE_ERROR;
    if (parser_.ColumnCount() == 0) return LINE_EMPTY;
    if (parser_.ColumnCount() != kColumns) return LINE_COLUMN_COUNT;
    const std::vector<bool> quoted = QuotedFields(line_.get());
    // Both passes must find the same fields, or quoted[i] would describe another field than
    // GetField(i + 1), which counts from 1.
    if (static_cast<int>(quoted.size()) != kColumns) return LINE_PARSE_ERROR;
    StringC fields[kColumns];
    for (int i = 0; i < kColumns; ++i) {
        if (!parser_.GetField(i + 1, fields[i])) return LINE_PARSE_ERROR;
        if (!quoted[i]) fields[i] = TrimBlanks(fields[i]);
    }
    // CsvRecordText quotes a name that holds a backslash followed by n, so a bare name has no
    // escapes to undo and keeps such a pair as it stands.
    record->setName = quoted[0] ? UnescapeField(fields[0]) : fields[0];
    record->codeName = quoted[2] ? UnescapeField(fields[2]) : fields[2];
    record->displayName = fields[1].Length() > 0 ? fields[1] : record->codeName;
    record->value = UnescapeField(fields[3]);
    return LINE_RECORD;
}
