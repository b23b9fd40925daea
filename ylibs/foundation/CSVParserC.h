#pragma once

#include <cstdint>

#include "foundation/StateMachineC.h"
#include "foundation/StringC.h"

// Splits one line into fields numbered from 1. Each character is classified
// and fed to a six-state machine whose actions collect the fields.
class CSVParserC {
public:
    // Field buffer; a field stops growing at kBufferSize - 1 characters and
    // the rest of the line is ignored. Characters are counted in UTF-8: the
    // bytes that continue a character go with it, so none is ever split.
    static constexpr int kBufferSize = 32000;

    CSVParserC();
    ~CSVParserC();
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
    // False only when memory runs out (the line then has no fields).
    bool ParseLine(const char* line);
    int ColumnCount() const { return column_ - 1; }
    // False when the last line has no field n.
    bool GetField(int n, StringC& out) const;
    // The same without a copy: the field's text (NUL-terminated) and length,
    // valid until the next ParseLine. Either pointer may be null.
    bool GetField(int n, const char** text, int* length) const {
        if (n < 1 || n > ColumnCount()) return false;
        if (text) *text = text_ + fields_[n - 1].offset;
        if (length) *length = fields_[n - 1].length;
        return true;
    }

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

    // The table compiled for the loop of ParseLine: each action as a code that
    // a switch runs inline.
    enum ActionCode : uint8_t {
        NO_ACTION,
        APPEND_CHAR,
        ON_LEADING_SPACE,
        ON_TRAILING_SPACE,
        ON_OPEN_QUOTE,
        END_FIELD,
        ON_SEPARATOR_AFTER_ENTRY,
        CALL_ACTION,  // an action without a code: called through the table
    };
    struct Step {
        ActionCode code;
        uint8_t next;
        Action action;
    };
    struct Span {
        int offset;  // into text_
        int length;
    };

    Event Classify(char c) const;
    static bool IsBlank(char c) { return c == ' ' || c == '\t'; }
    static bool Continues(unsigned char c) { return (c & 0xC0) == 0x80; }
    // The field holds all the characters it may, and the byte does not
    // continue the last one. Characters are counted only once the field has
    // as many bytes as the limit: before, there are fewer of them.
    bool FieldFull(unsigned char next) {
        if (length_ < kBufferSize - 1) return false;
        CountCharacters();
        return chars_ >= kBufferSize - 1 && !Continues(next);
    }
    void CountCharacters();
    void CompileTable();
    void ClassifyAll();
    bool Reserve(int size);
    [[gnu::noinline]] bool GrowFields();
    bool ParseFast(const unsigned char* p, const unsigned char* end);
    void ParseTraced(const unsigned char* p, const unsigned char* end);
    void Run(const Step& step);

    void AppendChar();
    void OnLeadingSpace();
    void OnTrailingSpace();
    void OnOpenQuote();
    void EndField();
    void OnSeparatorAfterEntry();

    char separator_ = ',';
    char quote_ = '"';
    StateMachineC machine_;  // steps the line when its trace is on
    Step steps_[kStateCount][kEventCount];
    static constexpr uint8_t kNoAppend = 0xFF;
    uint8_t eventOf_[256];                   // Classify of every byte
    uint8_t appendNext_[kStateCount][256];  // the next state when the byte's step is AppendChar, else kNoAppend
    char current_ = 0;
    char previous_ = 0;
    int column_ = 1;
    // The fields of the line back to back, each followed by a NUL; the field
    // being collected starts at fieldStart_ and holds length_ characters.
    char* text_ = nullptr;
    int capacity_ = 0;
    int fieldStart_ = 0;
    int length_ = 0;
    int counted_ = 0;  // of those length_ bytes, the first counted_ hold chars_ characters
    int chars_ = 0;
    Span* fields_ = nullptr;  // column_ - 1 of them
    int fieldCapacity_ = 0;
    bool outOfMemory_ = false;  // a field could not be kept: the line fails
};
