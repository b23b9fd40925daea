/*
 * Reads the result set of an executed statement through that statement's own handle, so the
 * statement must outlive the cursor. The constructor counts and describes the columns; the caller
 * then binds its buffers and calls Fetch for each row. A text too long for its bound buffer is
 * read again in pieces by GetCutText and GetChars. Once a fetch has failed, Fetch and Close return
 * false without another driver call.
 */
#include "dbaccess/odbc/ODBCCursorC.h"

#include "dbaccess/odbc/ODBCStatementC.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr int kNameSize = 100;
// Bytes asked of the driver at a time for a long text.
constexpr SQLLEN kPieceSize = 8192;

}  // namespace

ODBCCursorC::ODBCCursorC(const ODBCStatementC& statement) : ODBCErrorC(SQL_HANDLE_STMT) {
    handle_ = HandleOf(statement);
    SQLSMALLINT count = 0;
    if (!RunDriver(ODBC_NUM_COLS, ODBC_NUM_COLS_EX, [&] { return SQLNumResultCols(handle_, &count); })) return;
    columnCount_ = count;
    // A statement without a result set, such as an update, has 0 columns: there is nothing to
    // describe, and the cursor is still valid.
    if (columnCount_ != 0) DescribeColumns();
}

ODBCCursorC::~ODBCCursorC() = default;

bool ODBCCursorC::IsValid() const { return handle_ != nullptr && GetErrorCode() == ODBC_OK; }

const ODBCNamedColumnC* ODBCCursorC::GetColumn(int column) const {
    // Columns count from 1 as in ODBC: with three columns, 1 to 3 map to indexes 0 to 2, and 0 or
    // 4 gives null. A column that could not be described is null as well.
    if (column < 1 || column > static_cast<int>(columns_.size())) return nullptr;
    return columns_[column - 1].get();
}

// Stops at the first column the driver cannot describe; the rest stay null.
void ODBCCursorC::DescribeColumns() {
    columns_.clear();
    columns_.resize(columnCount_);
    ClearError();
    try {
        for (SQLUSMALLINT column = 1; column <= columnCount_; ++column) {
            SQLCHAR name[kNameSize];
            SQLSMALLINT nameLength = 0, type = 0, decimals = 0, nullable = 0;
            SQLULEN size = 0;
            name[0] = '\0';
            lastRc_ = SQLDescribeCol(handle_, column, name, kNameSize, &nameLength, &type, &size, &decimals,
                                     &nullable);
            if (!Succeeded(lastRc_)) break;
            columns_[column - 1].reset(new (std::nothrow) ODBCNamedColumnC(reinterpret_cast<char*>(name), type,
                                                                            size, decimals, nullable));
        }
        if (!Succeeded(lastRc_)) SetError(lastRc_, ODBC_DESCRIBE_COL);
    } catch (...) {
        SetErrorWithoutDiag(ODBC_DESCRIBE_COL_EX);
    }
}

bool ODBCCursorC::Fetch() {
    if (fetchFailed_) return false;
    // The end of the rows also returns false but leaves fetchFailed_ unset, so Close still reaches
    // the driver then.
    fetchFailed_ = !RunDriver(ODBC_FETCH, ODBC_FETCH_EX, [&] { return SQLFetch(handle_); }, true);
    return !fetchFailed_ && lastRc_ != SQL_NO_DATA;
}

bool ODBCCursorC::BindColumn(int column, int16_t cType, void* buffer, ODBCLenT bufferLength, ODBCLenT* indicator) {
    return RunDriver(ODBC_BIND_COL, ODBC_BIND_COL_EX, [&] {
        return SQLBindCol(handle_, static_cast<SQLUSMALLINT>(column), cType, buffer, bufferLength, indicator);
    });
}

bool ODBCCursorC::BindLong(int column, int32_t* value, ODBCLenT* indicator) {
    return BindColumn(column, SQL_C_SLONG, value, sizeof(int32_t), indicator);
}

bool ODBCCursorC::BindTimestamp(int column, ODBCTimestampC* value, ODBCLenT* indicator) {
    return BindColumn(column, SQL_C_TIMESTAMP, value, sizeof(ODBCTimestampC), indicator);
}

bool ODBCCursorC::BindString(int column, char* buffer, ODBCLenT* length) {
    // *length has two uses: here it must hold the buffer's size, and each fetch then overwrites it
    // with the length of the value. With 32 on entry, fetching "abc" leaves 3. Buffer and length
    // must stay in place as long as the column is bound.
    return BindColumn(column, SQL_C_CHAR, buffer, *length, length);
}

bool ODBCCursorC::BindBinary(int column, void* buffer, ODBCLenT* length) {
    return BindColumn(column, SQL_C_BINARY, buffer, *length, length);
}

bool ODBCCursorC::GetChars(int column, std::string& text) {
    text.clear();
    char piece[kPieceSize];
    constexpr SQLLEN kRoom = kPieceSize - 1;  // the driver ends each piece with a NUL
    // A text of 10000 bytes takes two rounds: the first reports 10000, more than the 8191 that
    // fit, and the second reports the remaining 1809 and ends the loop.
    for (bool more = true; more;) {
        SQLLEN length = 0;
        if (!RunDriver(ODBC_FETCH, ODBC_FETCH_EX, [&] {
                return SQLGetData(handle_, static_cast<SQLUSMALLINT>(column), SQL_C_CHAR, piece, kPieceSize, &length);
            }, true)) {
            return false;
        }
        // A NULL column ends here with an empty text and true, just like an empty string.
        if (lastRc_ == SQL_NO_DATA || length == SQL_NULL_DATA) break;
        // A piece that leaves a rest is full; the driver may not know how long the rest is.
        more = lastRc_ == SQL_SUCCESS_WITH_INFO && (length == SQL_NO_TOTAL || length > kRoom);
        // SQL_NO_TOTAL is a negative marker, not a count, so the last piece is then measured by
        // its NUL.
        const SQLLEN taken = more                      ? kRoom
                             : length == SQL_NO_TOTAL ? static_cast<SQLLEN>(strnlen(piece, kRoom))
                                                      : std::min(length, kRoom);
        try {
            text.append(piece, static_cast<size_t>(taken));
        } catch (const std::bad_alloc&) {
            // The text keeps the pieces appended so far, so after false it may hold only a
            // beginning.
            SetErrorWithoutDiag(ODBC_FETCH_EX);
            return false;
        }
    }
    return true;
}

// A driver that cannot tell the length of a long value says so instead.
bool ODBCCursorC::GetCutText(int column, ODBCLenT length, ODBCLenT bufferSize, bool restReadable,
                             std::string& whole) {
    whole.clear();
    // The closing NUL needs a byte too: a buffer of 32 holds a text of 31, while one of 32 was
    // cut. A NULL value, with length -1, passes as well. True with an empty whole means that the
    // bound buffer already has everything.
    if (length != SQL_NO_TOTAL && length < bufferSize) return true;
    if (restReadable) return GetChars(column, whole);
    SetErrorWithoutDiag(ODBC_FETCH);
    SetDiag("a text is longer than its buffer, and the driver cannot read the rest of a bound column");
    return false;
}

bool ODBCCursorC::Close() {
    if (fetchFailed_) return false;
    // SQL_CLOSE drops the rows that are left but keeps the statement and its column bindings, and
    // it is no error when no cursor is open.
    return RunDriver(ODBC_CLOSE_CURSOR, ODBC_CLOSE_CURSOR_EX, [&] { return SQLFreeStmt(handle_, SQL_CLOSE); });
}
