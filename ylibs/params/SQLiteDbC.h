#pragma once

#include "foundation/StringC.h"

class SQLiteTableC;
struct sqlite3;

// One connection to an SQLite 3 database file. Operations return false on
// failure and keep SQLite's message in ErrorText().
class SQLiteDbC {
public:
    SQLiteDbC() = default;
    ~SQLiteDbC();
    SQLiteDbC(const SQLiteDbC&) = delete;
    SQLiteDbC& operator=(const SQLiteDbC&) = delete;

    // Opens an existing database file for reading and writing; never creates
    // one. Refuses SQLite 2 files.
    bool Open(const char* path, int busyTimeoutMs);
    bool IsOpen() const { return db_ != nullptr; }
    void Close();

    // Runs statements that give no rows.
    bool Exec(const char* sql);
    // Runs a query and keeps every row of its result in `table`.
    bool GetTable(const char* sql, SQLiteTableC* table);
    // As GetTable, on a statement formatted by SQLite: %d, %q and %Q only.
    bool GetTablePrintf(SQLiteTableC* table, const char* format, ...);

    long long LastInsertRowId() const;
    bool InTransaction() const;
    // True when the last failure was a busy or locked database.
    bool LastFailureWasBusy() const;
    const StringC& ErrorText() const { return error_; }

private:
    bool Fail();
    bool Fail(int code, const char* message);

    sqlite3* db_ = nullptr;
    int lastCode_ = 0;
    StringC error_;
};
