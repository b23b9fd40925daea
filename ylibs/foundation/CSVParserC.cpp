#include "foundation/CSVParserC.h"

#include <cstdlib>
#include <cstring>

#include "foundation/Trace.h"

namespace {

using P = CSVParserC;

const char* const kStateNames[] = {"BEFORE_ENTRY", "IN_ENTRY", "IN_QUOTED_ENTRY", "IN_QUOTED_ENTRY_Q", "AFTER_ENTRY",
                                   "ERROR_STATE"};
const char* const kEventNames[] = {"PARSE_ERROR", "CHARACTER", "QUOTE", "SEPARATOR", "SPACE", "END_PARSE"};

constexpr int kTraceLevel = 3;

// The machine writes a line per step: only then does a line go through it.
bool TraceIsOn() {
    if (!IsDebugEnabled()) return false;
    int level = 0;
    unsigned mask = 0;
    GetDebugLevelMask(&level, &mask);
    return kTraceLevel <= level && (mask & TRACE_MASK_CSV) != 0;
}

// Past this size the text block is given back once a short line follows.
constexpr int kKeptCapacity = 1 << 20;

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

CSVParserC::CSVParserC() : machine_(this, kStateNames, kStateCount, kEventNames, kEventCount) {
    machine_.SetTrace(kTraceLevel, TRACE_MASK_CSV, "CSV ");
    for (int state = 0; state < kStateCount; ++state) {
        for (int event = 0; event < kEventCount; ++event) {
            const Transition& t = kTable[state][event];
            if (t.next == kNotSet) continue;
            machine_.SetTransition(state, event, t.action ? machine_.NewAction(t.action) : nullptr, t.next);
        }
    }
    CompileTable();
    ClassifyAll();
}

CSVParserC::~CSVParserC() {
    free(text_);
    free(fields_);
}

// Each action of the table becomes the code that runs it; an unset transition
// keeps the state and runs nothing, as the machine's default action does.
void CSVParserC::CompileTable() {
    struct Known {
        Action action;
        ActionCode code;
    };
    static const Known kKnown[] = {
        {&P::AppendChar, APPEND_CHAR},         {&P::OnLeadingSpace, ON_LEADING_SPACE},
        {&P::OnTrailingSpace, ON_TRAILING_SPACE}, {&P::OnOpenQuote, ON_OPEN_QUOTE},
        {&P::EndField, END_FIELD},             {&P::OnSeparatorAfterEntry, ON_SEPARATOR_AFTER_ENTRY},
    };
    for (int state = 0; state < kStateCount; ++state) {
        for (int event = 0; event < kEventCount; ++event) {
            const Transition& t = kTable[state][event];
            Step& step = steps_[state][event];
            step = {NO_ACTION, static_cast<uint8_t>(t.next == kNotSet ? state : t.next), t.action};
            if (t.next == kNotSet || t.action == nullptr) continue;
            step.code = CALL_ACTION;
            for (const Known& known : kKnown) {
                if (t.action == known.action) step.code = known.code;
            }
        }
    }
}

// Built again whenever the separator or the quote changes.
void CSVParserC::ClassifyAll() {
    for (int c = 0; c < 256; ++c) eventOf_[c] = static_cast<uint8_t>(Classify(static_cast<char>(c)));
    for (int state = 0; state < kStateCount; ++state) {
        for (int c = 0; c < 256; ++c) {
            const Step& step = steps_[state][eventOf_[c]];
            appendNext_[state][c] = step.code == APPEND_CHAR ? step.next : kNoAppend;
        }
    }
}

bool CSVParserC::SetSeparator(char c) {
    if (c == quote_) return false;
    separator_ = c;
    ClassifyAll();
    return true;
}

bool CSVParserC::SetQuote(char c) {
    if (c == separator_) return false;
    quote_ = c;
    ClassifyAll();
    return true;
}

// A blank or tab separator is a separator, not a blank.
CSVParserC::Event CSVParserC::Classify(char c) const {
    if (c == separator_) return SEPARATOR;
    if (IsBlank(c)) return SPACE;
    if (c == quote_) return QUOTE;
    return CHARACTER;
}

// Every character of a line adds at most one byte (itself, or the NUL that
// ends a field), and the end of the line one more: size bytes always suffice.
bool CSVParserC::Reserve(int size) {
    if (size <= capacity_ && (capacity_ <= kKeptCapacity || size > kKeptCapacity / 4)) return true;
    int capacity = size < 256 ? 256 : size;
    // Growing by half at least, so lines of rising length do not move the block each time.
    if (size > capacity_ && capacity_ < INT32_MAX / 3 * 2 && capacity < capacity_ + capacity_ / 2) {
        capacity = capacity_ + capacity_ / 2;
    }
    char* text = static_cast<char*>(realloc(text_, static_cast<size_t>(capacity)));
    if (text == nullptr) return size <= capacity_;
    text_ = text;
    capacity_ = capacity;
    return true;
}

bool CSVParserC::ParseLine(const char* line) {
    column_ = 1;
    length_ = counted_ = chars_ = 0;
    fieldStart_ = 0;
    previous_ = 0;
    outOfMemory_ = false;
    if (line == nullptr) line = "";
    const size_t length = strcspn(line, "\r\n");
    if (length > static_cast<size_t>(INT32_MAX - 2) || !Reserve(static_cast<int>(length) + 2)) return false;
    const auto* begin = reinterpret_cast<const unsigned char*>(line);
    bool parsed;
    if (TraceIsOn()) {
        ParseTraced(begin, begin + length);
        parsed = machine_.State() != ERROR_STATE;
    } else {
        parsed = ParseFast(begin, begin + length);
    }
    if (!outOfMemory_) return parsed;
    column_ = 1;
    return false;
}

// The machine's loop, for a line whose steps are traced.
void CSVParserC::ParseTraced(const unsigned char* p, const unsigned char* end) {
    machine_.SetState(BEFORE_ENTRY);
    for (; p < end; ++p) {
        if (machine_.State() == ERROR_STATE || FieldFull(*p)) break;
        current_ = static_cast<char>(*p);
        machine_.ProcessEvent(Classify(current_));
        previous_ = current_;
    }
    machine_.ProcessEvent(END_PARSE);
}

// The same steps as ParseTraced, taken from the compiled table. A character
// that the table appends starts a run of such characters, collected in a
// tight loop while each of them appends and keeps the state.
bool CSVParserC::ParseFast(const unsigned char* p, const unsigned char* end) {
    int state = BEFORE_ENTRY;
    while (p < end && state != ERROR_STATE && !FieldFull(*p)) {
        const int first = appendNext_[state][*p];
        if (first != kNoAppend) {
            state = first;
            const uint8_t* next = appendNext_[state];
            // Up to the limit in bytes the run cannot reach it in characters;
            // beyond, FieldFull looks at each byte.
            const int room = length_ < kBufferSize - 1 ? kBufferSize - 1 - length_ : 1;
            const unsigned char* stop = end - p > room ? p + room : end;
            char* field = text_ + fieldStart_;
            int length = length_;
            const unsigned char* q = p;
            do {
                field[length++] = static_cast<char>(*q++);
            } while (q < stop && next[*q] == state);
            length_ = length;
            previous_ = static_cast<char>(q[-1]);
            p = q;
            continue;
        }
        current_ = static_cast<char>(*p++);
        const Step& step = steps_[state][eventOf_[static_cast<unsigned char>(current_)]];
        Run(step);
        state = step.next;
        previous_ = current_;
    }
    const Step& step = steps_[state][END_PARSE];
    Run(step);
    return step.next != ERROR_STATE;
}

inline void CSVParserC::Run(const Step& step) {
    if (step.code == END_FIELD) {  // the common step between two runs: a plain branch, not the switch
        EndField();
        return;
    }
    switch (step.code) {
        case NO_ACTION: break;
        case APPEND_CHAR: AppendChar(); break;
        case ON_LEADING_SPACE: OnLeadingSpace(); break;
        case ON_TRAILING_SPACE: OnTrailingSpace(); break;
        case ON_OPEN_QUOTE: OnOpenQuote(); break;
        case END_FIELD: EndField(); break;
        case ON_SEPARATOR_AFTER_ENTRY: OnSeparatorAfterEntry(); break;
        case CALL_ACTION: (this->*step.action)(); break;
    }
}

bool CSVParserC::GetField(int n, StringC& out) const {
    const char* text = nullptr;
    if (!GetField(n, &text, nullptr)) return false;
    out = text;
    return true;
}

void CSVParserC::AppendChar() { text_[fieldStart_ + length_++] = current_; }

void CSVParserC::CountCharacters() {
    const auto* field = reinterpret_cast<const unsigned char*>(text_ + fieldStart_);
    for (; counted_ < length_; ++counted_) chars_ += !Continues(field[counted_]);
}

void CSVParserC::OnLeadingSpace() {
    if (!trimLeading) AppendChar();
}

void CSVParserC::OnTrailingSpace() {
    if (!trimTrailing) AppendChar();
}

void CSVParserC::OnOpenQuote() {
    if (!trimLeading) length_ = counted_ = chars_ = 0;
}

void CSVParserC::EndField() {
    if (length_ == 0 && column_ != 1 && skipEmpty) return;
    const char* field = text_ + fieldStart_;
    int start = 0;
    int end = length_;
    if (trimLeading)
        while (start < end && IsBlank(field[start])) ++start;
    if (trimTrailing)
        while (end > start && IsBlank(field[end - 1])) --end;
    if (column_ > fieldCapacity_ && !GrowFields()) {
        outOfMemory_ = true;
        return;
    }
    fields_[column_ - 1] = Span{fieldStart_ + start, end - start};
    text_[fieldStart_ + end] = '\0';
    fieldStart_ += end + 1;
    ++column_;
    length_ = counted_ = chars_ = 0;
}

bool CSVParserC::GrowFields() {
    const int capacity = fieldCapacity_ < 16 ? 16 : (fieldCapacity_ < INT32_MAX / 2 ? fieldCapacity_ * 2 : INT32_MAX);
    if (capacity <= fieldCapacity_) return false;
    auto* fields = static_cast<Span*>(realloc(fields_, sizeof(Span) * static_cast<size_t>(capacity)));
    if (fields == nullptr) return false;
    fields_ = fields;
    fieldCapacity_ = capacity;
    return true;
}

void CSVParserC::OnSeparatorAfterEntry() {
    if (IsBlank(separator_) || !IsBlank(previous_)) EndField();
}
