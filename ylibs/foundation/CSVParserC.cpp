#include "foundation/CSVParserC.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "foundation/Trace.h"

namespace {

using P = CSVParserC;

const char* const kStateNames[] = {"BEFORE_ENTRY", "IN_ENTRY", "IN_QUOTED_ENTRY", "IN_QUOTED_ENTRY_Q", "AFTER_ENTRY",
                                   "ERROR_STATE"};
const char* const kEventNames[] = {"PARSE_ERROR", "CHARACTER", "QUOTE", "SEPARATOR", "SPACE", "END_PARSE"};

// Hash key of a column: its number as decimal text.
struct ColumnKey {
    explicit ColumnKey(int column) : length(snprintf(text, sizeof text, "%d", column)) {}
    char text[12];
    int length;
};

}  // namespace

// kUnset: not set, the state stays and the default action runs.
// {nullptr, next}: no action, but a next state.
// clang-format off
const CSVParserC::Transition CSVParserC::kTable[kStateCount][kEventCount] = {
    //                       PARSE_ERROR CHARACTER                          QUOTE                               SEPARATOR                                  SPACE                                END_PARSE
    /* BEFORE_ENTRY */      {kUnset,     {&P::AppendChar, IN_ENTRY},        {&P::OnOpenQuote, IN_QUOTED_ENTRY}, {&P::EndField, AFTER_ENTRY},               {&P::OnLeadingSpace, BEFORE_ENTRY},  kUnset},
    /* IN_ENTRY */          {kUnset,     {&P::AppendChar, IN_ENTRY},        kUnset,                             {&P::EndField, AFTER_ENTRY},               {&P::AppendChar, IN_ENTRY},          {&P::EndField, BEFORE_ENTRY}},
    /* IN_QUOTED_ENTRY */   {kUnset,     {&P::AppendChar, IN_QUOTED_ENTRY}, {nullptr, IN_QUOTED_ENTRY_Q},       {&P::AppendChar, IN_QUOTED_ENTRY},         {&P::AppendChar, IN_QUOTED_ENTRY},   kUnset},
    /* IN_QUOTED_ENTRY_Q */ {kUnset,     {&P::EndField, AFTER_ENTRY},       {&P::AppendChar, IN_QUOTED_ENTRY},  {&P::EndField, AFTER_ENTRY},               {&P::EndField, AFTER_ENTRY},         {&P::EndField, BEFORE_ENTRY}},
    /* AFTER_ENTRY */       {kUnset,     {&P::AppendChar, IN_ENTRY},        {&P::OnOpenQuote, IN_QUOTED_ENTRY}, {&P::OnSeparatorAfterEntry, BEFORE_ENTRY}, {&P::OnTrailingSpace, BEFORE_ENTRY}, {&P::EndField, BEFORE_ENTRY}},
    /* ERROR_STATE */       {kUnset,     kUnset,                            kUnset,                             kUnset,                                    kUnset,                              kUnset},
};
// clang-format on

CSVParserC::CSVParserC()
    : machine_(this, kStateNames, kStateCount, kEventNames, kEventCount),
      buffer_(new (std::nothrow) char[kBufferSize]) {
    machine_.SetTrace(3, TRACE_MASK_CSV, "CSV ");
    for (int state = 0; state < kStateCount; ++state) {
        for (int event = 0; event < kEventCount; ++event) {
            const Transition& t = kTable[state][event];
            if (t.next == kNotSet) continue;
            machine_.SetTransition(state, event, t.action ? machine_.NewAction(t.action) : nullptr, t.next);
        }
    }
}

bool CSVParserC::SetSeparator(char c) {
    if (c == quote_) return false;
    separator_ = c;
    return true;
}

bool CSVParserC::SetQuote(char c) {
    if (c == separator_) return false;
    quote_ = c;
    return true;
}

// A blank or tab separator is a separator, not a blank.
CSVParserC::Event CSVParserC::Classify(char c) const {
    if (c == separator_) return SEPARATOR;
    if (IsBlank(c)) return SPACE;
    if (c == quote_) return QUOTE;
    return CHARACTER;
}

bool CSVParserC::ParseLine(const char* line) {
    if (!buffer_) return false;
    machine_.SetState(BEFORE_ENTRY);
    RemoveFields();
    column_ = 1;
    length_ = 0;
    previous_ = 0;
    for (const char* p = line ? line : ""; *p != '\0' && *p != '\r' && *p != '\n'; ++p) {
        if (machine_.State() == ERROR_STATE || length_ >= kBufferSize - 1) break;
        current_ = *p;
        machine_.ProcessEvent(Classify(current_));
        previous_ = current_;
    }
    machine_.ProcessEvent(END_PARSE);
    return machine_.State() != ERROR_STATE;
}

void CSVParserC::RemoveFields() {
    for (int column = 1; column < column_; ++column) {
        ColumnKey key(column);
        fields_.Remove(key.text, key.length);
    }
}

bool CSVParserC::GetField(int n, StringC& out) {
    if (n < 1 || n > ColumnCount()) return false;
    ColumnKey key(n);
    out = fields_.Find(key.text, key.length);
    return true;
}

void CSVParserC::AppendChar() { buffer_[length_++] = current_; }

void CSVParserC::OnLeadingSpace() {
    if (!trimLeading) AppendChar();
}

void CSVParserC::OnTrailingSpace() {
    if (!trimTrailing) AppendChar();
}

void CSVParserC::OnOpenQuote() {
    if (!trimLeading) length_ = 0;
}

void CSVParserC::EndField() {
    buffer_[length_] = '\0';
    if (length_ == 0 && column_ != 1 && skipEmpty) return;
    int start = 0;
    int end = length_;
    if (trimLeading)
        while (start < end && IsBlank(buffer_[start])) ++start;
    if (trimTrailing)
        while (end > start && IsBlank(buffer_[end - 1])) --end;
    ColumnKey key(column_);
    fields_.Insert(key.text, key.length, StringC(buffer_.get(), start, end - start));
    ++column_;
    length_ = 0;
}

void CSVParserC::OnSeparatorAfterEntry() {
    if (IsBlank(separator_) || !IsBlank(previous_)) EndField();
}
