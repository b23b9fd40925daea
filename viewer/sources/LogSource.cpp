/*
 * Keeps the entries of one read, walks them through an optional filter and watches over memory and
 * stop requests while a read or work set aside runs. ClearEntries begins a read with a fresh set,
 * NewEntry and AppendEntry fill it, and CheckRead tells whether to go on. first or firstMatching
 * then sets position and filter, from which nextMatching continues. Event codes are looked up in
 * an index the constructor builds, and the row found gives an entry its category, text and
 * application type.
 */
#include "sources/LogSource.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "foundation/HugePageHeap.h"
#include "foundation/Trace.h"
#include "sources/WorkAside.h"

LogSource::LogSource(int32_t language) : language(language) {
    // The index keeps pointers to rows of the static table; the row without an English text ends
    // the loop.
    for (const EventDef* row = EventDefTable; row->englishText != nullptr; ++row) {
        eventIndex.Insert(row->code, static_cast<int>(strlen(row->code)), row);  // first row of a code wins
    }
}

LogSource::~LogSource() = default;

StringC LogSource::lastError() const { return errorText.English(); }

bool LogSource::findEvent(const StringC& code, const EventDef** row) const {
    return findEvent(code.CStr(), code.Length(), row);
}

// Leaves row untouched when the code is unknown.
bool LogSource::findEvent(const char* code, int length, const EventDef** row) const {
    const EventDef* found = eventIndex.Find(code, length);
    if (found == nullptr) return false;
    *row = found;
    return true;
}

const char* LogSource::EventText(const EventDef& row, int32_t language) {
    if (language == LANGUAGE_CODE) return row.code;
    return language == LANGUAGE_GERMAN ? row.germanText : row.englishText;
}

int32_t LogSource::AppTypeOf(char first) {
    switch (first) {
        case 'H': return APP_TYPE_HOST;
        case 'G': return APP_TYPE_GUEST;
        case '*': return APP_TYPE_TAVO;
        default: return 0;
    }
}

void LogSource::ApplyEvent(const EventDef& row, LogEntry& entry) {
    entry.type = row.category;
    const char* text = EventText(row, language);
    entry.event = SharedText(text, static_cast<int>(strlen(text)));
    // Taken from the code, not from the text shown, so the language does not change an entry's
    // application type.
    entry.app_type = AppTypeOf(row.code[0]);
}

void LogSource::ApplyUnknownEvent(const StringC& code, LogEntry& entry) {
    entry.type = -1;
    entry.event = SharedText(code);
    // An empty code yields the terminator as its first character, and with it type 0.
    entry.app_type = AppTypeOf(code.CStr()[0]);
}

namespace {

// The next "%1" from there on that is a placeholder ("%12" is another one); null when none is left.
const char* NextPlaceholder(const char* from) {
    for (const char* p = strstr(from, "%1"); p != nullptr; p = strstr(p + 2, "%1")) {
        if (p[2] < '0' || p[2] > '9') return p;
    }
    return nullptr;
}

}  // namespace

// Placeholders split the text into one part more than there are of them: "a %1 b %12" gives "a "
// and " b %12", and a text without any is one part. The parts are views into text, which must
// outlive them.
std::vector<std::string_view> LogSource::PlaceholderParts(const char* text) {
    std::vector<std::string_view> parts;
    const char* from = text;
    for (const char* p = NextPlaceholder(from); p != nullptr; p = NextPlaceholder(from)) {
        parts.emplace_back(from, static_cast<size_t>(p - from));
        from = p + 2;
    }
    parts.emplace_back(from);
    return parts;
}

ArenaTextC LogSource::FilledText(const char* text, const char* value, int valueLength) {
    return FilledText(PlaceholderParts(text), value, valueLength);
}

ArenaTextC LogSource::FilledText(const std::vector<std::string_view>& parts, const char* value, int valueLength) {
    // The joined text lies in the arena of the current set and is valid as long as someone holds
    // that set.
    return readSet->texts.Joined(parts, std::string_view(value, static_cast<size_t>(valueLength)));
}

void LogSource::ClearEntries() {
    readSet = std::make_shared<EntrySet>();
    position = -1;
    // Until first or firstMatching starts a walk, nextMatching then finds nothing.
    walkEnded = true;
    sinceCheck = 0;
    lastCheck = {};
    stopped = false;
    residentAtStart = SystemMemory::Resident();
}

LogEntry* LogSource::NewEntry() { return readSet->entries.Append(); }

// Takes ownership of entry: it is deleted even when there was no memory to keep a copy.
bool LogSource::AppendEntry(LogEntry* entry) {
    LogEntry* kept = NewEntry();
    if (kept != nullptr) kept->assign(*entry);
    delete entry;
    return kept != nullptr;
}

void LogSource::DropLastEntry() { readSet->entries.DropLast(); }

// The first check of a read always looks, so that a short read is checked too.
bool LogSource::CheckRead() {
    sinceCheck = 0;
    const auto now = std::chrono::steady_clock::now();
    // A lastCheck at the clock's epoch means that this read has not been checked yet. Later calls
    // within kCheckInterval return at once, so frequent calls cost little.
    if (lastCheck != std::chrono::steady_clock::time_point{} && now - lastCheck < kCheckInterval) return true;
    lastCheck = now;
    if (MemoryRunsOut() && !RoomMade()) {
        // What was read cannot be shown whole, and would keep the memory the system needs.
        ClearEntries();
        // stopped stays false here, which tells a read too big for memory from one ended by
        // keepReading.
        SetError(SourceError(SourceError::Id::TooBig, {name().CStr()}));
        return false;
    }
    if (!keepReading || keepReading()) return true;
    stopped = true;
    SetError(SourceError::Id::Stopped);
    return false;
}

// Runs work through a WorkAside and checks the read at each interval while waiting. A refusal by
// CheckRead or the passing of most cancels the work; the result tells which of them it was, or
// that the work had not come back in time.
LogSource::AsideEnd LogSource::RunAside(std::function<void()> work, std::function<void()> cancel,
                                       std::chrono::milliseconds most) {
    WorkAside aside(std::move(work), std::move(cancel));
    if (!aside.Start()) return CheckRead() ? AsideEnd::Back : AsideEnd::Stopped;
    const auto started = std::chrono::steady_clock::now();
    bool goesOn = true;
    std::chrono::steady_clock::time_point stoppedAt;
    while (!aside.WaitBack(kCheckInterval)) {
        if (goesOn) {
            goesOn = CheckRead();
            if (goesOn && (most == kNoBound || std::chrono::steady_clock::now() - started < most)) continue;
            aside.CancelUntilBack(kCheckInterval);
            // Running out of time returns right after the cancelling, without the further wait a
            // stopped read gets.
            if (goesOn) return AsideEnd::TimedOut;
            stoppedAt = std::chrono::steady_clock::now();
        } else if (keepReading) {
            // Still called while the stopped work is awaited, but its answer no longer counts.
            keepReading();
        }
        // The work may still be running when this returns, so whatever it uses must outlive the
        // call.
        if (std::chrono::steady_clock::now() - stoppedAt >= kStoppedWorkWait) return AsideEnd::LeftRunning;
    }
    return goesOn ? AsideEnd::Back : AsideEnd::Stopped;
}

bool LogSource::MemoryRunsOut() const {
    return SystemMemory::RunsOut(residentAtStart, memoryReserve, memoryPlaces, owed ? owed() : 0);
}

// What earlier reads freed goes back to the system first: the trim of a
// large heap takes a while, so it waits until the room is needed.
bool LogSource::RoomMade() {
    if (RoomMadeBy(ReturnFreeHeap)) return true;
    return makeRoom && RoomMadeBy(makeRoom);
}

bool LogSource::RoomMadeBy(const std::function<void()>& make) {
    const uint64_t before = SystemMemory::Resident();
    make();
    const uint64_t after = SystemMemory::Resident();
    // The start value sinks by what was freed, so the growth of this read stays the same: from 500
    // at the start and 900 now, freeing 100 gives 400 and 800, again 400 apart. The min keeps the
    // unsigned value from wrapping below zero.
    if (after < before) residentAtStart -= std::min(residentAtStart, before - after);
    return !MemoryRunsOut();
}

void LogSource::SetError(const SourceError& error) {
    errorText = error;
    if (!IsDebugEnabled()) return;  // the text is made for the trace alone
    const StringC text = error.English();
    // A long text is cut before the line end, so the next trace line starts a line of its own.
    constexpr int kRoom = DebugStreamC::kMaxText - static_cast<int>(sizeof "ERROR:\n");
    DebugPrintLevelMask(1, TRACE_MASK_DEFAULT, "ERROR:%.*s\n", kRoom, text.CStr());
}

bool LogSource::first(const LogEntry** out) {
    // Without a filter match accepts each entry, so nextMatching goes on through the whole set
    // after this.
    filter.reset();
    position = 0;
    walkEnded = readSet->entries.Count() == 0;
    *out = walkEnded ? nullptr : readSet->entries.At(position);
    return !walkEnded;
}

bool LogSource::firstMatching(const LogEntry** out, const EntryFilter* given) {
    if (given == nullptr) return first(out);
    // The walk keeps its own copy, so the caller may change or destroy the given filter between
    // steps.
    filter = std::make_unique<EntryFilter>(*given);
    // advanceMatching steps forward before it looks, so -1 makes entry 0 the first one tested.
    position = -1;
    walkEnded = false;
    return advanceMatching(out);
}

bool LogSource::nextMatching(const LogEntry** out) { return advanceMatching(out); }

bool LogSource::advanceMatching(const LogEntry** out) {
    *out = nullptr;
    if (walkEnded) return false;
    for (++position; position < readSet->entries.Count(); ++position) {
        const LogEntry* entry = readSet->entries.At(position);
        if (match(*entry)) {
            *out = entry;
            return true;
        }
    }
    // The end is remembered: entries added afterwards are not reached until a new walk starts.
    walkEnded = true;
    return false;
}

bool LogSource::match(const LogEntry& entry) { return EntryFilter::match(entry, filter.get()); }
