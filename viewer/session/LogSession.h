#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/StringC.h"
#include "session/SourceReader.h"
#include "sources/EntrySet.h"
#include "sources/SourceError.h"
#include "sources/SystemMemory.h"
#include "storage/LogFilter.h"

class EntryStorage;
class LogEntry;
class LogSource;
class SessionData;

// The entries of one session as the log window shows them: the sources that
// read, the storage that merges them by time and the filter they are read
// through. Questions about a failed source go to the GoOn callback, so the
// session runs without a user interface.
class LogSession : public SourceReader {
public:
    struct Options {
        int language = 1;  // of the event texts
        bool sqliteStorage = false;
    };
    enum class Kind { File, Odbc, Journal };
    struct FailedSource {
        Kind kind;
        StringC name;   // path, data source name or the session's event-log text
        StringC user;   // ODBC only
        SourceError error;
        bool connecting = false;  // ODBC: no connection could be made
    };
    // True to go on without (or with what could be read of) the failed source.
    using GoOn = std::function<bool(const FailedSource&)>;
    using Visit = std::function<void(const LogEntry& entry, const StringC& sourceName)>;
    // Called after each slice of visits, so that a window can show them.
    using SliceDone = std::function<void()>;
    // Called at the start of each walk, the first included, also of one
    // without a storage: what an earlier walk visited is to be forgotten.
    // Held, entries keeps the addresses and event texts of every entry this
    // walk hands to visit readable, after the walk and after the next open
    // or refresh.
    using Start = std::function<void(std::shared_ptr<const EntryGeneration> entries)>;
    // Called when a source starts (the last of started()) and from time to
    // time while one reads, so that a window can show it and take input.
    using Progress = std::function<void()>;
    // Lets go of what an earlier walk handed out (the rows shown and the
    // entries they hold), so that a read that would not fit beside them
    // reads on without them.
    using DropShown = std::function<void()>;

    LogSession();
    LogSession(const LogSession&) = delete;
    LogSession& operator=(const LogSession&) = delete;
    ~LogSession() override;

    // Drops what an earlier open read, then reads the session's files in
    // order, its first ODBC source and its first event-log source, each
    // through reader's add, which may hand it to this session's own; then
    // reader prepares the storage. A source that fails is put to goOn: Yes
    // leaves it out, No stops reading (false) and the storage is prepared
    // all the same. A stop asked while the sources read ends the open at
    // once (false, no storage); one asked while the storage reads, false.
    bool open(const SessionData& session, const Options& options, GoOn goOn, SourceReader& reader);
    // Open with the session's own steps.
    bool open(const SessionData& session, const Options& options, GoOn goOn) {
        return open(session, options, std::move(goOn), *this);
    }
    // Each reads and keeps one source; one that fails is put to goOn. False
    // on No or a stop.
    bool addFileSource(const StringC& path) override;
    bool addOdbcSource(const StringC& name, const StringC& user, const StringC& password) override;
    bool addSysLogSource(const StringC& text) override;
    // Reads every kept source again; one that fails is put to goOn and kept
    // with what it read. The storage of the last reads goes first, and what
    // was shown too when reads as large as the last ones would not fit
    // beside it. False when goOn said No or a stop was asked.
    bool refresh();
    // Drops the storage and the sources.
    void close();
    // A fresh storage with the sources registered, but for those left out of
    // the walks until the next refresh or filter; false leaves none.
    bool prepareStorage() override;

    void setFilter(const LogFilter& filter);
    const LogFilter& filter() const { return current; }

    void setProgress(Progress callback) { progress = std::move(callback); }
    // Asked before a refresh reads when memory is short, and by any read
    // that runs short of memory before it gives up.
    void setDropShown(DropShown callback) { dropShown = std::move(callback); }
    // Below this much free memory a read that grows stops with an error; 0,
    // the default, leaves the choice to the sources.
    void setMemoryReserve(uint64_t bytes) { memoryReserve = bytes; }
    // Where the sources read the memory left; the kernel's files by default.
    void setMemoryPlaces(SystemMemory::Places places) { memoryPlaces = std::move(places); }
    // What a list of the entries takes for each entry beyond the entry: the
    // reads count it for every entry the session holds, so that a log whose
    // entries fit but whose list would not stops as its read. 0, the
    // default, counts nothing.
    void setListBytesPerEntry(uint64_t bytes) { listBytesPerEntry = bytes; }
    // What the list holds already of what its entries would take: room that
    // its last rows left and its next ones take again. 0 by default.
    void setListBytesHeld(uint64_t bytes) { listBytesHeld = bytes; }
    // Asked from a progress or slice callback: the read or walk that runs
    // stops at its next check, without questions, and returns false.
    void requestStop() { stopRequested = true; }
    bool stopped() const { return stopRequested; }

    // Hands each entry that passes the filter to visit, in time order. A
    // database source that could not be read in the walk is put to goOn: No
    // stops (false); Yes leaves it out and walks again. The source stays: the
    // next refresh or walk reads it again.
    bool forEachEntry(const Visit& visit, const SliceDone& sliceDone, const Start& start = {});

    // The sources that open started, in order, the failed ones included.
    const std::vector<FailedSource>& started() const { return tried; }
    int sourceCount() const { return static_cast<int>(kept.size()); }
    int entryCount() const;
    bool hasStorage() const { return storage != nullptr; }
    // The last open, refresh or walk could not make its storage.
    bool storageFailed() const { return failedStorage; }

    // Visits between reads of the clock, and the time a slice may take.
    static constexpr int kRowsBetweenClockReads = 4096;
    static constexpr std::chrono::milliseconds kSlice{100};

private:
    struct Kept {
        std::unique_ptr<LogSource> source;
        Kind kind;
        StringC name;
        StringC user;
        bool leftOut = false;  // out of the walks since "Yes" to its failure
    };

    // Drops what an earlier open read and takes the options and the
    // question for the sources added next.
    void start(const Options& options, GoOn goOn);
    // The source's reads report progress, stop when asked and mind the memory.
    void guard(LogSource& source);
    // Init and Read; true when both succeed and the source was kept.
    bool keepSource(std::unique_ptr<LogSource>& source, const FailedSource& what);
    // keepSource, else the question about the failure; false when stopped.
    bool keepOrAsk(std::unique_ptr<LogSource>& source);
    // Reports progress, also after a stop; false when a stop was asked for.
    bool goesOn();
    bool ask(FailedSource what, const SourceError& error);
    void walk(const Visit& visit, const SliceDone& sliceDone, const Start& start);
    // Index of a database source whose last walk failed and that is not left out; -1 when none.
    int unreadSource() const;
    // Takes back the sources left out of the last walk; true when there were some.
    bool takeBackLeftOut();
    void dropStorage();
    // What the sources' last reads hold: about what reading them again takes.
    uint64_t lastReadBytes() const;
    // What a list of the entries of the kept sources takes, with those of
    // reading, a source that is not kept yet.
    uint64_t listBytes(const LogSource* reading) const;
    void letShownGo();

    Options options;
    GoOn goOn;
    std::vector<FailedSource> tried;
    std::vector<Kept> kept;  // outlives the storage, which points into it
    std::unique_ptr<EntryStorage> storage;
    LogFilter current;
    bool failedStorage = false;
    Progress progress;
    DropShown dropShown;
    uint64_t memoryReserve = 0;
    SystemMemory::Places memoryPlaces;
    uint64_t listBytesPerEntry = 0;
    uint64_t listBytesHeld = 0;
    bool stopRequested = false;
};
