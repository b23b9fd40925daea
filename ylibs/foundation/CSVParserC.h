#pragma once

#include <memory>

#include "foundation/HashTableC.h"
#include "foundation/StateMachineC.h"
#include "foundation/StringC.h"

// Splits one line into fields numbered from 1. Each character is classified
// and fed to a six-state machine whose actions collect the fields.
class CSVParserC {
public:
    // Field buffer; a field stops growing at kBufferSize - 1 characters and
    // the rest of the line is ignored.
    static constexpr int kBufferSize = 32000;

    CSVParserC();
    CSVParserC(const CSVParserC&) = delete;
    CSVParserC& operator=(const CSVParserC&) = delete;

    // Each refuses (false, no change) the character the other one holds.
    bool SetSeparator(char c);
    bool SetQuote(char c);
    char Separator() const { return separator_; }
    char Quote() const { return quote_; }

    // Blanks and tabs at the ends of every field, quoted or not, are dropped.
    bool trimLeading = true;
    bool trimTrailing = true;
    // Empty fields after the first are dropped.
    bool skipEmpty = false;

    // Splits the line up to its NUL, CR or LF; drops the previous line's fields.
    bool ParseLine(const char* line);
    int ColumnCount() const { return column_ - 1; }
    // False when the last line has no field n.
    bool GetField(int n, StringC& out);

private:
    enum State { BEFORE_ENTRY, IN_ENTRY, IN_QUOTED_ENTRY, IN_QUOTED_ENTRY_Q, AFTER_ENTRY, ERROR_STATE, kStateCount };
    enum Event { PARSE_ERROR, CHARACTER, QUOTE, SEPARATOR, SPACE, END_PARSE, kEventCount };

    using Action = void (CSVParserC::*)();
    struct Transition {
        Action action;  // null: the default action, which does nothing
        int next;       // kNotSet: the transition is not set
    };
    static constexpr int kNotSet = -1;
    static constexpr Transition kUnset = {nullptr, kNotSet};
    static const Transition kTable[kStateCount][kEventCount];

    Event Classify(char c) const;
    static bool IsBlank(char c) { return c == ' ' || c == '\t'; }
    void RemoveFields();

    void AppendChar();
    void OnLeadingSpace();
    void OnTrailingSpace();
    void OnOpenQuote();
    void EndField();
    void OnSeparatorAfterEntry();

    char separator_ = ',';
    char quote_ = '"';
    StateMachineC machine_;
    HashTableC<StringC> fields_{2};  // keyed by the column number's text
    char current_ = 0;
    char previous_ = 0;
    int column_ = 1;
    std::unique_ptr<char[]> buffer_;
    int length_ = 0;
};
