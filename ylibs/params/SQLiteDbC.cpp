/*
 * Wraps one SQLite 3 connection and delivers results as a filled table, as rows passed to a
 * visitor, or as a query the caller steps. Open must succeed first; without a connection, running
 * SQL fails with SQLITE_MISUSE. GetTablePrintf turns its format into a prepared statement kept in
 * statements_ for later calls with the same format, or else formats the text and runs it through
 * GetTable. Failures go through Fail into lastCode_ and error_.
 */
#include "params/SQLiteDbC.h"

#include <sqlite3.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "params/SQLiteRowC.h"
#include "params/SQLiteTableC.h"

namespace {

constexpr char kSQLite2Magic[] = "** This file contains an SQLite 2";

constexpr char kSelectVersion[] = "SELECT ver_maj, ver_min FROM SQLiteDbVersionT";

// A file that can't be opened or is shorter than the header counts as not SQLite 2, which leaves
// the error to sqlite3_open_v2 or the first read.
bool IsSQLite2File(const char* path) {
    FILE* file = fopen(path, "rb");
    if (file == nullptr) return false;
    char header[sizeof kSQLite2Magic - 1];
    size_t got = fread(header, 1, sizeof header, file);
    fclose(file);
    return got == sizeof header && memcmp(header, kSQLite2Magic, sizeof header) == 0;
}

struct StatementGuard {
    sqlite3_stmt* stmt;
    ~StatementGuard() { sqlite3_finalize(stmt); }
};

void AddCell(sqlite3_stmt* stmt, int column, SQLiteTableC* table) {
    // The text comes before the byte count: reading it may convert the value, and the count must
    // be that of the converted text. A NULL value gives a null text of length 0.
    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    table->AddCell(text, text ? static_cast<size_t>(sqlite3_column_bytes(stmt, column)) : 0);
}

// Steps a statement to its end, keeping its rows; the last step's code.
int StepInto(sqlite3_stmt* stmt, SQLiteTableC* table) {
    int columns = sqlite3_column_count(stmt);
    if (columns > 0 && table->Columns() == 0) table->SetColumns(columns);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        for (int i = 0; i < table->Columns(); ++i) AddCell(stmt, i, table);
    }
    return rc;
}

// The format with every '%q' literal, %Q, %d and %lld made a parameter, and their
// kinds in order; false for any other conversion or one inside a literal.
bool ParameterizeFormat(const char* format, std::string* sql, std::string* kinds) {
    // For example "a='%q' AND b=%d" becomes "a=? AND b=?" with kinds "qd". The quotes around %q go
    // too, as a ? between quotes would be plain text.
    bool inLiteral = false;
    for (const char* p = format; *p != '\0';) {
        if (!inLiteral && strncmp(p, "'%q'", 4) == 0) {
            *sql += '?';
            *kinds += 'q';
            p += 4;
        } else if (*p == '%' && p[1] == '%') {
            *sql += '%';
            p += 2;
        } else if (!inLiteral && strncmp(p, "%lld", 4) == 0) {
            *sql += '?';
            *kinds += 'l';
            p += 4;
        } else if (*p == '%') {
            // A literal such as 'x%q' is refused here, since only a whole '%q' can become a
            // parameter; the caller then formats the text instead.
            if (inLiteral || (p[1] != 'd' && p[1] != 'Q')) return false;
            *sql += '?';
            *kinds += p[1];
            p += 2;
        } else {
            // A doubled quote inside a literal flips the state twice and so leaves it unchanged.
            if (*p == '\'') inLiteral = !inLiteral;
            *sql += *p++;
        }
    }
    return !inLiteral;
}

}  // namespace

SQLiteDbC::~SQLiteDbC() { Close(); }

bool SQLiteDbC::Open(const char* path, int busyTimeoutMs) {
    Close();
    if (path == nullptr || *path == '\0') {
        return Fail(SQLITE_CANTOPEN, "unable to open database file: no file name given");
    }
    if (IsSQLite2File(path)) {
        return Fail(SQLITE_NOTADB,
                    TempFormat("%s is an SQLite 2 database; only SQLite 3 files are supported "
                               "(convert it by loading a dump of it into SQLite 3)",
                               path));
    }
    // Without SQLITE_OPEN_CREATE a missing file is an error, not a new empty database.
    sqlite3* db = nullptr;
    // One thread per connection: no locking inside SQLite for each call.
    int rc = sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite may hand back a connection even when opening fails; its message is read before
        // the close that frees it.
        Fail(rc, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close(db);
        return false;
    }
    db_ = db;
    sqlite3_busy_timeout(db_, busyTimeoutMs);
    // Opening is lazy: reading the schema finds locked files and non-databases now.
    if (!Exec("SELECT count(*) FROM sqlite_master")) {
        sqlite3_close(db_);
        db_ = nullptr;
        return false;
    }
    return true;
}

void SQLiteDbC::Close() {
    if (db_ == nullptr) return;
    CloseQuery();
    FinalizeStatements();
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

void SQLiteDbC::FinalizeStatements() {
    for (auto& entry : statements_) sqlite3_finalize(entry.second.stmt);
    statements_.clear();
}

bool SQLiteDbC::Exec(const char* sql) {
    if (db_ == nullptr) return Fail(SQLITE_MISUSE, "database not open");
    char* message = nullptr;
    int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
    if (rc == SQLITE_OK) return true;
    Fail(rc, message ? message : sqlite3_errmsg(db_));
    sqlite3_free(message);
    return false;
}

bool SQLiteDbC::GetTable(const char* sql, SQLiteTableC* table) {
    table->Clear();
    if (db_ == nullptr) return Fail(SQLITE_MISUSE, "database not open");
    try {
        // Each prepare moves tail past one statement, so several run in turn up to the first
        // failure. Rows read before it stay in the table, except when memory runs out.
        const char* tail = sql;
        while (tail != nullptr && *tail != '\0') {
            sqlite3_stmt* stmt = nullptr;
            if (sqlite3_prepare_v2(db_, tail, -1, &stmt, &tail) != SQLITE_OK) return Fail();
            if (stmt == nullptr) continue;
            StatementGuard guard{stmt};
            if (StepInto(stmt, table) != SQLITE_DONE) return Fail();
        }
    } catch (const std::bad_alloc&) {
        table->Clear();
        return Fail(SQLITE_NOMEM, "out of memory");
    }
    return true;
}

bool SQLiteDbC::GetTablePrintf(SQLiteTableC* table, const char* format, ...) {
    table->Clear();
    if (db_ == nullptr) return Fail(SQLITE_MISUSE, "database not open");
    va_list args;
    va_start(args, format);
    // Bound reads no argument, so args is still at its start for whichever of the two runs the
    // statement.
    const BoundStatement* bound = Bound(format);
    bool ok = bound != nullptr ? RunBound(*bound, table, args) : RunFormatted(table, format, args);
    va_end(args);
    return ok;
}

const SQLiteDbC::BoundStatement* SQLiteDbC::Bound(const char* format) {
    try {
        auto known = statements_.find(std::string_view(format));
        if (known != statements_.end()) return &known->second;
        std::string sql;
        std::string kinds;
        if (!ParameterizeFormat(format, &sql, &kinds)) return nullptr;
        sqlite3_stmt* stmt = nullptr;
        const char* tail = nullptr;
        // A failure here is reported again by the formatted statement.
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, &tail) != SQLITE_OK || stmt == nullptr) return nullptr;
        // More text after the first statement, even a blank as in "SELECT 1; ", goes the formatted
        // way, where GetTable runs all of it.
        if (tail != nullptr && *tail != '\0') {
            sqlite3_finalize(stmt);
            return nullptr;
        }
        auto added = statements_.try_emplace(format, BoundStatement{stmt, std::move(kinds)});
        if (!added.second) sqlite3_finalize(stmt);
        return &added.first->second;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// The texts stay the caller's: the statement is reset before returning.
bool SQLiteDbC::RunBound(const BoundStatement& bound, SQLiteTableC* table, va_list args) {
    sqlite3_stmt* stmt = bound.stmt;
    int rc = SQLITE_OK;
    // Arguments are read in the order of kinds, each with the type its conversion stands for: "qd"
    // reads a const char*, then an int. SQL parameters count from 1.
    for (size_t i = 0; i < bound.kinds.size() && rc == SQLITE_OK; ++i) {
        const int index = static_cast<int>(i) + 1;
        if (bound.kinds[i] == 'd') {
            rc = sqlite3_bind_int(stmt, index, va_arg(args, int));
            continue;
        }
        if (bound.kinds[i] == 'l') {
            rc = sqlite3_bind_int64(stmt, index, va_arg(args, long long));
            continue;
        }
        const char* text = va_arg(args, const char*);
        // A null text becomes SQL NULL for %Q but empty text for '%q'.
        if (text == nullptr && bound.kinds[i] == 'Q') {
            rc = sqlite3_bind_null(stmt, index);
        } else {
            rc = sqlite3_bind_text(stmt, index, text ? text : "", -1, SQLITE_STATIC);
        }
    }
    bool ok = true;
    try {
        if (rc != SQLITE_OK || StepInto(stmt, table) != SQLITE_DONE) ok = Fail();
    } catch (const std::bad_alloc&) {
        table->Clear();
        ok = Fail(SQLITE_NOMEM, "out of memory");
    }
    // Running out of memory can stop between rows; the reset ends that run so that the kept
    // statement can be bound again. Clearing drops the pointers to the caller's texts.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return ok;
}

bool SQLiteDbC::RunFormatted(SQLiteTableC* table, const char* format, va_list args) {
    char* sql = sqlite3_vmprintf(format, args);
    if (sql == nullptr) return Fail(SQLITE_NOMEM, "out of memory");
    bool ok = GetTable(sql, table);
    sqlite3_free(sql);
    return ok;
}

// Runs only the first statement of the text. A visitor returning false ends the rows early, which
// still counts as success.
bool SQLiteDbC::ForEachRow(const char* sql, const RowVisitor& visit) {
    if (db_ == nullptr) return Fail(SQLITE_MISUSE, "database not open");
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) != SQLITE_OK) return Fail();
    StatementGuard guard{stmt};
    if (stmt == nullptr) return true;
    const SQLiteRowC row(stmt);
    try {
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            if (!visit(row)) return true;
        }
        if (rc != SQLITE_DONE) return Fail();
    } catch (const std::bad_alloc&) {
        return Fail(SQLITE_NOMEM, "out of memory");
    }
    return true;
}

bool SQLiteDbC::ForEachRowPrintf(const RowVisitor& visit, const char* format, ...) {
    va_list args;
    va_start(args, format);
    char* sql = sqlite3_vmprintf(format, args);
    va_end(args);
    if (sql == nullptr) return Fail(SQLITE_NOMEM, "out of memory");
    bool ok = ForEachRow(sql, visit);
    sqlite3_free(sql);
    return ok;
}

bool SQLiteDbC::StartQuery(const char* sql, bool* hasRow) {
    CloseQuery();
    *hasRow = false;
    if (db_ == nullptr) return Fail(SQLITE_MISUSE, "database not open");
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &query_, &tail) != SQLITE_OK) return Fail();
    // Trailing blanks and semicolons are accepted, but "SELECT 1; SELECT 2" is refused, and so is
    // a comment after the semicolon.
    if (tail != nullptr && tail[strspn(tail, " \t\r\n;")] != '\0') {
        CloseQuery();
        return Fail(SQLITE_MISUSE, "one statement at a time");
    }
    if (query_ == nullptr) return true;  // only blanks or comments
    queryRow_ = SQLiteRowC(query_);
    *hasRow = NextRow();
    // NextRow sets lastCode_ to SQLITE_OK before stepping, so no row with that code means an empty
    // result, and any other code a failure.
    return *hasRow || lastCode_ == SQLITE_OK;
}

bool SQLiteDbC::NextRow() {
    if (query_ == nullptr) return false;
    lastCode_ = SQLITE_OK;
    const int rc = sqlite3_step(query_);
    if (rc == SQLITE_ROW) return true;
    // The error is read before CloseQuery finalizes the statement. With query_ null, later calls
    // return false and leave lastCode_ as it is.
    if (rc != SQLITE_DONE) Fail();
    CloseQuery();
    return false;
}

// Meant for use while the last StartQuery or NextRow reported a row: at the end CloseQuery
// finalizes the statement the row was made from.
const SQLiteRowC& SQLiteDbC::Row() const { return queryRow_; }

void SQLiteDbC::CloseQuery() {
    sqlite3_finalize(query_);
    query_ = nullptr;
}

long long SQLiteDbC::LastInsertRowId() const { return db_ ? sqlite3_last_insert_rowid(db_) : 0; }

bool SQLiteDbC::InTransaction() const { return db_ != nullptr && sqlite3_get_autocommit(db_) == 0; }

bool SQLiteDbC::LastFailureWasBusy() const {
    // The low byte of an extended code is its primary code: SQLITE_BUSY_SNAPSHOT, 517, gives 5,
    // SQLITE_BUSY.
    int primary = lastCode_ & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

long long SQLiteDbC::CacheMisses() const {
    int misses = 0;
    int highest = 0;
    // The last argument, 0, leaves the counter running, so the result adds up over the
    // connection's life.
    if (db_ == nullptr || sqlite3_db_status(db_, SQLITE_DBSTATUS_CACHE_MISS, &misses, &highest, 0) != SQLITE_OK)
        return 0;
    return misses;
}

// Needs an open connection, and must run before another SQLite call on it changes the error.
bool SQLiteDbC::Fail() { return Fail(sqlite3_extended_errcode(db_), sqlite3_errmsg(db_)); }

bool SQLiteDbC::Fail(int code, const char* message) {
    lastCode_ = code;
    error_ = message;
    return false;
}

bool SQLiteDbC::readVersion(const StringC& fileName, DbVersion& version, bool* busy, int busyTimeoutMs) {
    SQLiteDbC db;
    bool hasRow = false;
    // An empty version table counts as not read too, but with *busy false. Whenever the read
    // fails, version stays as the caller gave it.
    const bool read = db.Open(fileName.CStr(), busyTimeoutMs) && db.StartQuery(kSelectVersion, &hasRow) && hasRow;
    if (busy != nullptr) *busy = !read && db.LastFailureWasBusy();
    if (!read) return false;
    // A NULL field keeps the caller's value.
    const SQLiteRowC& row = db.Row();
    if (!row.IsNull(0)) version.major = row.Int(0);
    if (!row.IsNull(1)) version.minor = row.Int(1);
    return true;
}

// True only when a is newer: 2.1 against 2.0, but not 2.0 against 2.0 or 1.9 against 2.0.
bool SQLiteDbC::compareVersion(const DbVersion& a, const DbVersion& b) {
    return a.major > b.major || (a.major == b.major && a.minor > b.minor);
}
