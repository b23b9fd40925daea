#pragma once

#include <cstdarg>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "foundation/StringC.h"
#include "params/SQLiteRowC.h"

class SQLiteTableC;
struct sqlite3;
struct sqlite3_stmt;

// The version pair that a file keeps in the first row of its SQLiteDbVersionT
// table; (-1, -1) when it could not be read.
struct DbVersion {
    int32_t major = -1;
    int32_t minor = -1;
};

// One connection to an SQLite 3 database file, used by one thread at a time.
// Operations return false on failure and keep SQLite's message in ErrorText().
class SQLiteDbC {
public:
    // Takes one row; false stops the query.
    using RowVisitor = std::function<bool(const SQLiteRowC& row)>;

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
    // As GetTable, on a statement formatted by SQLite: %d, %lld (a long long,
    // for 64-bit values such as time_t), %q and %Q only. A format of one
    // statement whose conversions are all '%q', %Q, %d or %lld is prepared
    // once per connection and its values are bound to it.
    bool GetTablePrintf(SQLiteTableC* table, const char* format, ...);
    // Runs one query and hands its rows to visit as they are read, until
    // visit returns false (which is no failure).
    bool ForEachRow(const char* sql, const RowVisitor& visit);
    // As ForEachRow, on a statement formatted by SQLite: %d, %q and %Q only.
    bool ForEachRowPrintf(const RowVisitor& visit, const char* format, ...);

    // A query read row by row: StartQuery runs one statement up to its first
    // row, which Row() then shows (false when it gave none: a statement
    // without rows has run to its end). NextRow steps on; false at the end
    // and on failure (ErrorText then says why). The statement stays open,
    // with whatever it holds locked, until the end, CloseQuery, the next
    // StartQuery or Close. Text with more than one statement is refused.
    bool StartQuery(const char* sql, bool* hasRow);
    bool NextRow();
    const SQLiteRowC& Row() const;
    void CloseQuery();

    long long LastInsertRowId() const;
    // Pages the connection had to read because its cache did not hold them.
    long long CacheMisses() const;
    bool InTransaction() const;
    // True when the last failure was a busy or locked database.
    bool LastFailureWasBusy() const;
    const StringC& ErrorText() const { return error_; }

    // A locked file is waited for this long before its version counts as unread.
    static constexpr int kVersionBusyTimeoutMs = 2000;
    // Reads the file's version; false when the file cannot be opened or has
    // no version row, `version` then unchanged. *busy (when given) tells
    // whether another connection's lock was the cause: such a file is not
    // unreadable, only busy.
    static bool readVersion(const StringC& fileName, DbVersion& version, bool* busy = nullptr,
                            int busyTimeoutMs = kVersionBusyTimeoutMs);
    // True when a is newer than b.
    static bool compareVersion(const DbVersion& a, const DbVersion& b);

private:
    // A prepared statement with the kinds of its parameters: 'd' integer,
    // 'l' 64-bit integer, 'q' text, 'Q' text or NULL.
    struct BoundStatement {
        sqlite3_stmt* stmt;
        std::string kinds;
    };
    struct FormatHash {
        using is_transparent = void;
        size_t operator()(std::string_view format) const { return std::hash<std::string_view>{}(format); }
    };

    // The statement of a format, prepared on first use; null when the format
    // cannot be bound (GetTablePrintf then formats the text).
    const BoundStatement* Bound(const char* format);
    bool RunBound(const BoundStatement& bound, SQLiteTableC* table, va_list args);
    bool RunFormatted(SQLiteTableC* table, const char* format, va_list args);
    void FinalizeStatements();
    bool Fail();
    bool Fail(int code, const char* message);

    std::unordered_map<std::string, BoundStatement, FormatHash, std::equal_to<>> statements_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* query_ = nullptr;  // StartQuery's statement while it has rows
    SQLiteRowC queryRow_{nullptr};
    int lastCode_ = 0;
    StringC error_;
};
