#include "LogSession.h"

#include <utility>

#include "foundation/Trace.h"
#include "sources/TavoLogFile.h"
#include "sources/TavoOdbcLog.h"
#include "sources/TavoSysLog.h"
#include "storage/MemoryStorage.h"
#include "storage/SQLiteStorage.h"

LogSession::LogSession() = default;

LogSession::~LogSession() { close(); }

void LogSession::close() {
    dropStorage();
    kept.clear();
    tried.clear();
}

void LogSession::dropStorage() { storage.reset(); }

// A stopped open ends without a storage: merging what was read would only
// hold up the end of its window.
bool LogSession::open(const SessionData& session, const Options& chosen, GoOn answer, SourceReader& reader) {
    start(chosen, std::move(answer));
    const bool ok = reader.addSessionSources(session);
    if (stopRequested) return false;
    failedStorage = !reader.prepareStorage();
    return ok && !stopRequested;  // the storage may read a database too
}

void LogSession::start(const Options& chosen, GoOn answer) {
    close();
    stopRequested = false;
    options = chosen;
    goOn = std::move(answer);
}

bool LogSession::ask(FailedSource what, const SourceError& error) {
    what.error = error;
    return !goOn || goOn(what);
}

// Also after a stop: a query being cancelled may take a moment, and the window answers meanwhile.
bool LogSession::goesOn() {
    if (progress) progress();
    return !stopRequested;
}

void LogSession::guard(LogSource& source) {
    source.setKeepReading([this] { return goesOn(); });
    source.setMemoryReserve(memoryReserve);
    source.setMemoryPlaces(memoryPlaces);
    source.setMakeRoom([this] { letShownGo(); });
    source.setOwed([this, reading = &source] { return listBytes(reading); });
}

bool LogSession::keepSource(std::unique_ptr<LogSource>& source, const FailedSource& what) {
    if (!goesOn()) return false;
    guard(*source);
    if (!source->Init() || !source->Read()) return false;
    kept.push_back({std::move(source), what.kind, what.name, what.user});
    return true;
}

bool LogSession::addFileSource(const StringC& path) {
    tried.push_back({Kind::File, path, {}, {}});
    std::unique_ptr<LogSource> source = std::make_unique<TavoLogFile>(path, options.language);
    return keepOrAsk(source);
}

bool LogSession::keepOrAsk(std::unique_ptr<LogSource>& source) {
    if (keepSource(source, tried.back())) return true;
    return !stopRequested && ask(tried.back(), source->lastSourceError());
}

bool LogSession::addOdbcSource(const StringC& name, const StringC& user, const StringC& password) {
    tried.push_back({Kind::Odbc, name, user, {}});
    auto odbc = std::make_unique<TavoOdbcLog>(options.language);
    if (!goesOn()) return false;
    guard(*odbc);  // the login waits as a read does
    SourceError error;
    DbConnectionC* connection = odbc->connect(name.CStr(), user.CStr(), password.CStr(), error);
    if (connection == nullptr) {
        if (stopRequested) return false;
        FailedSource what = tried.back();
        what.connecting = true;
        return ask(what, error);
    }
    odbc->setConnection(connection);
    std::unique_ptr<LogSource> source = std::move(odbc);
    return keepOrAsk(source);
}

// The text names the log in a session; the journal to read is the system's.
bool LogSession::addSysLogSource(const StringC& text) {
    tried.push_back({Kind::Journal, text, {}, {}});
    std::unique_ptr<LogSource> source = std::make_unique<TavoSysLog>("Application", options.language);
    return keepOrAsk(source);
}

// A source that failed at open stays out. One that cannot be read again keeps
// what its read left. A database source reads in the walk, which asks about it.
bool LogSession::refresh() {
    failedStorage = false;
    stopRequested = false;
    takeBackLeftOut();
    dropStorage();  // it stands for the reads being replaced
    if (!SystemMemory::Fits(lastReadBytes() + listBytes(nullptr), memoryReserve, memoryPlaces)) letShownGo();
    for (Kept& one : kept) {
        if (one.source->Read()) continue;
        if (stopRequested || !ask({one.kind, one.name, one.user, {}}, one.source->lastSourceError())) return false;
    }
    failedStorage = !prepareStorage();
    return !stopRequested;
}

bool LogSession::prepareStorage() {
    dropStorage();
    std::unique_ptr<EntryStorage> fresh;
    if (options.sqliteStorage) {
        DebugPrintLevelMask(1, TRACE_MASK_DEFAULT, "Using slite storage\n");
        auto sqlite = std::make_unique<SQLiteStorage>();
        // Storing a large log takes seconds: the window answers, and a stop ends it.
        sqlite->setKeepStoring([this] { return goesOn(); });
        fresh = std::move(sqlite);
    } else {
        DebugPrintLevelMask(1, TRACE_MASK_DEFAULT, "Using memory storage\n");
        fresh = std::make_unique<MemoryStorage>();
    }
    bool ok = fresh->init();
    for (size_t i = 0; ok && i < kept.size(); ++i)
        if (!kept[i].leftOut) ok = fresh->RegisterSource(kept[i].source.get());
    if (ok) storage = std::move(fresh);
    return ok;
}

void LogSession::setFilter(const LogFilter& filter) { current.assign(filter); }

uint64_t LogSession::lastReadBytes() const {
    uint64_t bytes = 0;
    for (const Kept& one : kept) bytes += one.source->entrySet()->texts.BlockBytes();
    return bytes;
}

uint64_t LogSession::listBytes(const LogSource* reading) const {
    uint64_t entries = 0;
    bool counted = false;
    for (const Kept& one : kept) {
        entries += static_cast<uint64_t>(one.source->EntryCount());
        counted = counted || one.source.get() == reading;
    }
    if (!counted && reading != nullptr) entries += static_cast<uint64_t>(reading->EntryCount());
    const uint64_t bytes = entries * listBytesPerEntry;
    return bytes > listBytesHeld ? bytes - listBytesHeld : 0;
}

void LogSession::letShownGo() {
    if (dropShown) dropShown();
}

int LogSession::entryCount() const {
    int count = 0;
    for (const Kept& one : kept) count += one.source->EntryCount();
    return count;
}

// The database is read by the storage's walk, so its failure shows only after it.
bool LogSession::forEachEntry(const Visit& visit, const SliceDone& sliceDone, const Start& start) {
    failedStorage = false;
    stopRequested = false;
    if (takeBackLeftOut() && !prepareStorage()) failedStorage = true;
    walk(visit, sliceDone, start);
    if (failedStorage) return true;
    for (int i = unreadSource(); !stopRequested && i >= 0; i = unreadSource()) {
        if (!ask({Kind::Odbc, kept[i].name, kept[i].user, {}}, kept[i].source->lastSourceError())) return false;
        kept[i].leftOut = true;
        if (!prepareStorage()) {
            failedStorage = true;
            return true;
        }
        walk(visit, sliceDone, start);
    }
    return !stopRequested;
}

void LogSession::walk(const Visit& visit, const SliceDone& sliceDone, const Start& start) {
    if (!storage) {
        if (start) start({});  // what an earlier walk handed out goes all the same
        return;
    }
    auto sliceStart = std::chrono::steady_clock::now();
    int sinceClock = 0;
    StringC sourceName;
    const LogEntry* entry = storage->query(current, sourceName);
    if (start) start(storage->entries());
    for (; entry; entry = storage->next(sourceName)) {
        visit(*entry, sourceName);
        if (++sinceClock < kRowsBetweenClockReads) continue;
        sinceClock = 0;
        const auto now = std::chrono::steady_clock::now();
        if (now - sliceStart < kSlice) continue;
        if (sliceDone) sliceDone();
        if (stopRequested) return;
        sliceStart = std::chrono::steady_clock::now();
    }
}

int LogSession::unreadSource() const {
    for (size_t i = 0; i < kept.size(); ++i) {
        const auto* odbc = dynamic_cast<const TavoOdbcLog*>(kept[i].source.get());
        if (odbc != nullptr && odbc->readFailed() && !kept[i].leftOut) return static_cast<int>(i);
    }
    return -1;
}

bool LogSession::takeBackLeftOut() {
    bool any = false;
    for (Kept& one : kept) any = std::exchange(one.leftOut, false) || any;
    return any;
}
