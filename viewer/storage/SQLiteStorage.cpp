#include "storage/SQLiteStorage.h"

#include <sqlite3.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "foundation/PathFunctions.h"
#include "foundation/TextIndexC.h"
#include "foundation/Trace.h"
#include "sources/EntryFilter.h"
#include "sources/LogSource.h"
#include "sources/WorkAside.h"
#include "storage/SqlTrace.h"

namespace {

constexpr char kCreateTables[] =
    "CREATE TABLE EntriesStorage (entry INTEGER DEFAULT 0, local_addr VARCHAR(255), "
    "remote_addr VARCHAR(255), event VARCHAR(512), arg VARCHAR(255), app_type INTEGER, "
    "mode_type INTEGER, type INTEGER, source VARCHAR(255));"
    "CREATE INDEX EntriesStorage_entry ON EntriesStorage (entry);"
    "CREATE INDEX EntriesStorage_app_type ON EntriesStorage (app_type);"
    "CREATE INDEX EntriesStorage_mode_type ON EntriesStorage (mode_type);"
    "CREATE INDEX EntriesStorage_type ON EntriesStorage (type);";

// Entries stored between two questions whether to go on: some milliseconds.
constexpr int kEntriesBetweenAsks = 4096;

// A scratch store private to this process: nothing in it must survive a crash.
constexpr char kScratchPragmas[] = "PRAGMA synchronous=OFF; PRAGMA journal_mode=MEMORY;";

// The time goes in as decimal text cast in SQL: the wrapper binds 32-bit
// integers only, and times pass 2038.
constexpr char kInsertEntry[] =
    "INSERT INTO EntriesStorage (entry, local_addr, remote_addr, event, arg, app_type, mode_type, type, source) "
    "VALUES (CAST(%Q AS INTEGER), %Q, %Q, %Q, %Q, %d, %d, %d, %Q)";

constexpr char kSelectEntries[] =
    "SELECT entry, local_addr, remote_addr, event, arg, app_type, mode_type, type, source "
    "FROM EntriesStorage WHERE 1=1";

// Appends text formatted by SQLite (%Q quotes texts); false without memory.
bool AppendSql(StringC& sql, const char* format, ...) {
    va_list args;
    va_start(args, format);
    char* text = sqlite3_vmprintf(format, args);
    va_end(args);
    if (text == nullptr) return false;
    sql += text;
    sqlite3_free(text);
    return true;
}

// The column contains the pattern, ASCII letters folded, and is not empty;
// SQLite's LIKE folds ASCII letters only, and takes '%' and '_' as wildcards.
bool AppendPattern(StringC& sql, const char* column, const StringC* pattern) {
    if (pattern == nullptr) return true;
    const StringC value = StringC("%") + *pattern + "%";
    return AppendSql(sql, " AND %s LIKE %Q AND %s != ''", column, value.CStr(), column);
}

long long TimeOf(const DateTimeC& date) { return static_cast<long long>(date.GetTime()); }

bool AppendConditions(StringC& sql, const EntryFilter& filter) {
    bool ok = AppendPattern(sql, "remote_addr", filter.remotePattern.get()) &&
              AppendPattern(sql, "local_addr", filter.localPattern.get()) &&
              AppendPattern(sql, "event", filter.eventPattern.get());
    if (ok && filter.lowerTime) ok = AppendSql(sql, " AND entry > %lld", TimeOf(*filter.lowerTime));
    if (ok && filter.upperTime) ok = AppendSql(sql, " AND entry < %lld", TimeOf(*filter.upperTime));
    if (ok && filter.modeMask > 0) ok = AppendSql(sql, " AND mode_type & %d", filter.modeMask);
    if (ok && filter.appMask > 0) ok = AppendSql(sql, " AND app_type & %d", filter.appMask);
    if (ok && filter.eventTypes.Count() > 0) {
        sql += " AND (0=1";
        for (int i = filter.eventTypes.NextUsed(-1); ok && i >= 0; i = filter.eventTypes.NextUsed(i)) {
            ok = AppendSql(sql, " OR type=%d", *filter.eventTypes.Get(i));
        }
        sql += " )";
    }
    // Equal times in the order stored, as the memory storage keeps the order of registration.
    sql += " ORDER BY entry ASC, rowid ASC";
    return ok;
}

long long Milliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The last close of a large removed file frees its blocks, which takes a good
// part of a second: it happens on a thread of its own (here without one).
void CloseAside(int descriptor) {
    if (descriptor < 0) return;
    WorkAside([descriptor] { close(descriptor); }, nullptr).Start();
}

}  // namespace

SQLiteStorage::SQLiteStorage() : path(TempFileName("TELSTORAGE")) {}

// The name goes first, so that nothing is left of the file whenever the
// process ends; the descriptor kept until then takes the last close aside.
SQLiteStorage::~SQLiteStorage() {
    const int last = path.Length() > 0 ? ::open(path.CStr(), O_RDONLY | O_CLOEXEC) : -1;
    if (path.Length() > 0) unlink(path.CStr());
    db.Close();
    CloseAside(last);
}

bool SQLiteStorage::init() { return open() && createTables(); }

bool SQLiteStorage::open() {
    if (db.IsOpen()) return false;
    if (path.Length() == 0) {
        errorText = "no temporary file could be made";
    } else if (db.Open(path.CStr(), 0)) {
        return true;
    } else {
        errorText = db.ErrorText();
    }
    DebugPrintLevelMask(0, TRACE_MASK_DEFAULT,
                        "SQLite storage initialisation failed. Error opening database '%s'. SQLite Error: %s",
                        path.CStr(), errorText.CStr());
    return false;
}

bool SQLiteStorage::createTables() {
    if (exec(kScratchPragmas) && exec(kCreateTables)) return true;
    DebugPrintLevelMask(0, TRACE_MASK_DEFAULT,
                        "SQLite storage initialisation failed. Error creating database tables. SQLite Error: %s",
                        errorText.CStr());
    return false;
}

bool SQLiteStorage::exec(const char* sql) {
    TraceSqlQuery(sql);
    if (!db.IsOpen()) return notOpen();
    const bool ok = db.Exec(sql);
    if (!ok) errorText = db.ErrorText();
    TraceSqlResult(ok, errorText);
    return ok;
}

bool SQLiteStorage::notOpen() {
    errorText = "Database not set";
    DebugPrintLevelMask(3, TRACE_MASK_DEFAULT, "FAILED. ERROR: Database not set");
    return false;
}

bool SQLiteStorage::beginTransaction() { return db.InTransaction() || exec("BEGIN TRANSACTION"); }

bool SQLiteStorage::commit() { return !db.InTransaction() || exec("COMMIT"); }

bool SQLiteStorage::RegisterSource(LogSource* source) {
    const StringC name = source->name();
    DebugPrintLevelMask(1, TRACE_MASK_DEFAULT, "SQLiteStorage::RegisterSource():IN: %s", name.CStr());
    const long long start = Milliseconds();
    // A walk with a filter, though it accepts everything: a source may read
    // its rows only on a filtered walk.
    const EntryFilter everything;
    const LogEntry* row = nullptr;
    if (!source->firstMatching(&row, &everything)) {
        DebugPrintLevelMask(1, TRACE_MASK_DEFAULT, "No event found");
        return true;
    }
    // Stays open over all registrations; the next query commits it.
    if (!beginTransaction()) return false;
    int stored = 0;
    int failed = 0;
    do {
        if (insertEntry(*row, name)) {
            ++stored;
        } else if (failed++ == 0) {
            errorText = db.ErrorText();
        }
        if ((stored + failed) % kEntriesBetweenAsks == 0 && keepStoring && !keepStoring()) {
            errorText = "stopped";
            return false;
        }
    } while (source->nextMatching(&row));
    DebugPrintLevelMask(1, TRACE_MASK_DEFAULT, "SQLiteStorage::RegisterSource():OUT: %d stored, %d failed, %lld ms",
                        stored, failed, Milliseconds() - start);
    return failed == 0;
}

bool SQLiteStorage::insertEntry(const LogEntry& row, const StringC& sourceName) {
    char time[24];
    snprintf(time, sizeof time, "%" PRId64, static_cast<int64_t>(row.time.GetTime()));
    return db.GetTablePrintf(&scratch, kInsertEntry, time, row.local_addr.CStr(), row.remote_addr.CStr(),
                             row.event.CStr(), row.arg.CStr(), row.app_type, row.mode_type, row.type,
                             sourceName.CStr());
}

const LogEntry* SQLiteStorage::query(const EntryFilter& filter, StringC& sourceName) {
    db.CloseQuery();
    if (!commit()) return nullptr;
    StringC sql(kSelectEntries);
    if (!AppendConditions(sql, filter)) {
        errorText = "out of memory";
        return nullptr;
    }
    walkSet = std::make_shared<EntrySet>();
    generation = std::make_shared<const EntryGeneration>(EntryGeneration{walkSet});
    recentTexts.fill(ArenaTextC());
    bool hasRow = false;
    if (!startQuery(sql.CStr(), &hasRow) || !hasRow) return nullptr;
    return readRow(sourceName);
}

const LogEntry* SQLiteStorage::next(StringC& sourceName) {
    if (!db.NextRow()) return nullptr;
    return readRow(sourceName);
}

bool SQLiteStorage::startQuery(const char* sql, bool* hasRow) {
    TraceSqlQuery(sql);
    if (!db.IsOpen()) return notOpen();
    const bool ok = db.StartQuery(sql, hasRow);
    if (!ok) errorText = db.ErrorText();
    TraceSqlResult(ok, errorText);
    return ok;
}

const LogEntry* SQLiteStorage::readRow(StringC& sourceName) {
    const SQLiteRowC& row = db.Row();
    long long time = 0;
    row.IntegerValue(0, &time);
    entry.time.SetTime(static_cast<time_t>(time));
    entry.local_addr = ShownText(row, 1);
    entry.remote_addr = ShownText(row, 2);
    entry.event = ShownText(row, 3);
    entry.arg = row.Text(4);
    entry.app_type = row.IsNull(5) ? -1 : row.Int(5);
    entry.mode_type = row.IsNull(6) ? -1 : row.Int(6);
    entry.type = row.Int(7);
    sourceName = row.Text(8);
    if (entry.local_addr.IsNull() || entry.remote_addr.IsNull() || entry.event.IsNull()) {
        errorText = "out of memory";
        return nullptr;
    }
    return &entry;
}

ArenaTextC SQLiteStorage::ShownText(const SQLiteRowC& row, int column) {
    const char* text = row.Text(column);
    const int length = static_cast<int>(strlen(text));
    ArenaTextC& recent = recentTexts[TextIndexC<char*>::Hash(text, length) % kRecentTexts];
    if (!recent.IsNull() && strncmp(recent.CStr(), text, static_cast<size_t>(length) + 1) == 0) return recent;
    recent = walkSet->texts.Add(text, length);
    return recent;
}
