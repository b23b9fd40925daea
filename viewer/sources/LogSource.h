#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/StringC.h"
#include "foundation/TextArenaC.h"
#include "foundation/TextIndexC.h"
#include "sources/EntryFilter.h"
#include "sources/EntrySet.h"
#include "sources/EventDefTable.h"
#include "sources/LogEntry.h"
#include "sources/SourceError.h"
#include "sources/SystemMemory.h"

// Languages of the event texts.
constexpr int32_t LANGUAGE_CODE = 0;
constexpr int32_t LANGUAGE_GERMAN = 2;

// A log that is read whole into entries and then walked with a filter.
class LogSource {
public:
    explicit LogSource(int32_t language);
    LogSource(const LogSource&) = delete;
    LogSource& operator=(const LogSource&) = delete;
    virtual ~LogSource();

    virtual bool Init() = 0;
    // Reads the whole log; a new call replaces the entries.
    virtual bool Read() = 0;
    // The last error in English.
    virtual StringC lastError() const;
    // The same error as its templates and values, for the window's language.
    const SourceError& lastSourceError() const { return errorText; }
    virtual StringC name() const = 0;
    virtual bool first(const LogEntry** out);
    virtual bool firstMatching(const LogEntry** out, const EntryFilter* filter);
    virtual bool nextMatching(const LogEntry** out);
    virtual bool match(const LogEntry& entry);

    // Exact bytes: case and blanks count.
    bool findEvent(const StringC& code, const EventDef** row) const;
    bool findEvent(const char* code, int length, const EventDef** row) const;

    int EntryCount() const { return readSet->entries.Count(); }
    // The entries of the last read (of the last walk, for a source that reads
    // in its walks); a later read leaves them as they are.
    std::shared_ptr<const EntrySet> entrySet() const { return readSet; }

    // Asked from time to time while Read runs; false stops the read.
    using KeepReading = std::function<bool()>;
    void setKeepReading(KeepReading ask) { keepReading = std::move(ask); }
    // The memory a read leaves to the system; 0, the default, takes the
    // larger of 256 MiB and 5 % of the machine's memory. Below it a read
    // goes on while it has grown by less than the memory left.
    void setMemoryReserve(uint64_t bytes) { memoryReserve = bytes; }
    // Where the memory left is read; the kernel's files by default.
    void setMemoryPlaces(SystemMemory::Places places) { memoryPlaces = std::move(places); }
    // The memory that what was read will still take to be shown, asked at
    // each memory check: the check counts it as taken, so that a log whose
    // list would not fit stops as its read. None by default.
    using Owed = std::function<uint64_t()>;
    void setOwed(Owed ask) { owed = std::move(ask); }
    // Called when a read runs short of memory, before it gives up: lets go
    // of what can go (the rows shown of an earlier read). The read goes on
    // when it then fits.
    using MakeRoom = std::function<void()>;
    void setMakeRoom(MakeRoom callback) { makeRoom = std::move(callback); }
    // The last read ended because KeepReading said false.
    bool ReadStopped() const { return stopped; }
    int32_t Language() const { return language; }

    // The row's text in a language: the code, German or English.
    static const char* EventText(const EventDef& row, int32_t language);
    // 1 Host ('H'), 4 Guest ('G'), 2 either ('*'), 0 any other letter.
    static int32_t AppTypeOf(char first);
    // The row's category, application type and text into the entry; the text
    // keeps its "%1" for the caller to fill.
    void ApplyEvent(const EventDef& row, LogEntry& entry);
    // An unknown code: no category, the application by its first letter, the
    // code itself as the text.
    void ApplyUnknownEvent(const StringC& code, LogEntry& entry);
    // The text cut at each "%1" ("%12" is another placeholder): filled, it
    // has the value between each two parts.
    static std::vector<std::string_view> PlaceholderParts(const char* text);

protected:
    // Starts a fresh set of entries; the last one stays with those who hold it.
    void ClearEntries();
    // A new empty entry, listed after the others; null without memory. It
    // lives in the source's blocks with its texts: one allocation serves
    // thousands of entries.
    LogEntry* NewEntry();
    // Takes a heap entry: a copy joins the list and the entry is deleted.
    // False when no room could be made.
    bool AppendEntry(LogEntry* entry);
    // Unlists the entry NewEntry made last.
    void DropLastEntry();
    // Keeps the error and traces it.
    void SetError(const SourceError& error);
    // Called once per line or row read. False when the read is to stop: it
    // was asked to, or the memory left fell below the reserve and the read
    // has grown by as much as is left (the entries are then dropped and the
    // error says so).
    bool ReadGoesOn() { return ++sinceCheck < kReadsBetweenChecks || CheckRead(); }
    // How work run aside ended.
    enum class AsideEnd {
        Back,         // the read goes on
        Stopped,      // the read is to stop; the work is back
        LeftRunning,  // the read is to stop; the work was not back in time and runs on by itself
        TimedOut,     // the work was not back within the time given and runs on by itself
    };
    static constexpr std::chrono::milliseconds kNoBound = std::chrono::milliseconds::max();
    // Runs work on a thread of its own and checks meanwhile as ReadGoesOn
    // does, for a call that may take long before its first row. Once the read
    // is to stop, or the work has taken the time given, cancel (when given)
    // is called on another thread until the work is back, and KeepReading is
    // still asked after a stop, so that its caller keeps taking input. Work
    // that is not back soon after the stop, or in the time given (a server
    // that answers neither the work nor its cancel), is left running: the
    // work and the cancel own what they use, and neither waits for the other.
    AsideEnd RunAside(std::function<void()> work, std::function<void()> cancel,
                      std::chrono::milliseconds most = kNoBound);

    // The entries' texts live in the read's blocks, not one heap block
    // each: they last as long as the entries. A null string stays null.
    ArenaTextC KeptText(const char* text, int length) { return readSet->texts.Add(text, length); }
    ArenaTextC KeptText(const StringC& text) {
        return text.IsNull() ? ArenaTextC() : readSet->texts.Add(text.CStr(), text.Length());
    }
    // A text that repeats (an address, a table's text): one copy for all entries.
    ArenaTextC SharedText(const char* text, int length) { return readSet->texts.Shared(text, length); }
    ArenaTextC SharedText(const StringC& text) {
        return text.IsNull() ? ArenaTextC() : readSet->texts.Shared(text.CStr(), text.Length());
    }
    // A second string over a kept text, without a copy.
    static ArenaTextC SameText(const StringC& kept) { return TextArenaC::Alias(kept); }
    // The text with every "%1" replaced by the value, kept.
    ArenaTextC FilledText(const char* text, const char* value, int valueLength);
    // The same for a text cut into its PlaceholderParts.
    ArenaTextC FilledText(const std::vector<std::string_view>& parts, const char* value, int valueLength);

    int32_t language;
    SourceError errorText;
    std::shared_ptr<EntrySet> readSet = std::make_shared<EntrySet>();
    int position = -1;

private:
    // Lines or rows between reads of the clock, and the time between checks.
    static constexpr int kReadsBetweenChecks = 4096;
    static constexpr std::chrono::milliseconds kCheckInterval{50};
    // How long a stopped read waits for its work aside before leaving it.
    static constexpr std::chrono::milliseconds kStoppedWorkWait{300};

    bool advanceMatching(const LogEntry** out);
    bool CheckRead();
    bool MemoryRunsOut() const;
    // Gives back the free heap, then makeRoom, until the read fits; its
    // growth counts from what the process then holds.
    bool RoomMade();
    bool RoomMadeBy(const std::function<void()>& make);

    TextIndexC<const EventDef*> eventIndex;
    std::unique_ptr<EntryFilter> filter;
    bool walkEnded = true;
    KeepReading keepReading;
    MakeRoom makeRoom;
    Owed owed;
    uint64_t memoryReserve = 0;
    SystemMemory::Places memoryPlaces;
    uint64_t residentAtStart = 0;  // of the process, when the read began
    int sinceCheck = 0;
    std::chrono::steady_clock::time_point lastCheck;  // none in this read: the first check runs
    bool stopped = false;
};
