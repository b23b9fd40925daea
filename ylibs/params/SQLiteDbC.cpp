#include "params/SQLiteDbC.h"

#include <sqlite3.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "params/SQLiteTableC.h"

namespace {

constexpr char kSQLite2Magic[] = "** This file contains an SQLite 2";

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
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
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
    sqlite3_close_v2(db_);
    db_ = nullptr;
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
        const char* tail = sql;
        while (tail != nullptr && *tail != '\0') {
            sqlite3_stmt* stmt = nullptr;
            if (sqlite3_prepare_v2(db_, tail, -1, &stmt, &tail) != SQLITE_OK) return Fail();
            if (stmt == nullptr) continue;
            StatementGuard guard{stmt};
            int columns = sqlite3_column_count(stmt);
            if (columns > 0 && table->Columns() == 0) table->SetColumns(columns);
            int rc;
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
                for (int i = 0; i < table->Columns(); ++i) {
                    table->AddCell(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)));
                }
            }
            if (rc != SQLITE_DONE) return Fail();
        }
    } catch (const std::bad_alloc&) {
        table->Clear();
        return Fail(SQLITE_NOMEM, "out of memory");
    }
    return true;
}

bool SQLiteDbC::GetTablePrintf(SQLiteTableC* table, const char* format, ...) {
    va_list args;
    va_start(args, format);
    char* sql = sqlite3_vmprintf(format, args);
    va_end(args);
    if (sql == nullptr) {
        table->Clear();
        return Fail(SQLITE_NOMEM, "out of memory");
    }
    bool ok = GetTable(sql, table);
    sqlite3_free(sql);
    return ok;
}

long long SQLiteDbC::LastInsertRowId() const { return db_ ? sqlite3_last_insert_rowid(db_) : 0; }

bool SQLiteDbC::InTransaction() const { return db_ != nullptr && sqlite3_get_autocommit(db_) == 0; }

bool SQLiteDbC::LastFailureWasBusy() const {
    int primary = lastCode_ & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

bool SQLiteDbC::Fail() { return Fail(sqlite3_extended_errcode(db_), sqlite3_errmsg(db_)); }

bool SQLiteDbC::Fail(int code, const char* message) {
    lastCode_ = code;
    error_ = message;
    return false;
}
