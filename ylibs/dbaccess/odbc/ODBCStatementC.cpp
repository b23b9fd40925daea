/*
 * Allocates a driver statement on a connection, runs its SQL text and makes the cursor that reads
 * the result. Each execution goes through the cancel point shared with the connection, which knows
 * the handle for as long as the driver call lasts. When a cancel outlasts that call, the execution
 * counts as failed and the handle is left to the cancel.
 */
#include "dbaccess/odbc/ODBCStatementC.h"

#include "dbaccess/odbc/ODBCConnectionC.h"

#include <sql.h>

#include <new>

ODBCStatementC::ODBCStatementC(const ODBCConnectionC& connection, const char* sql)
    : ODBCErrorC(SQL_HANDLE_STMT), sql_(sql), cancelPoint_(connection.CancelPoint()) {
    void* hdbc = HandleOf(connection);
    if (!cancelPoint_->AwaitCancels()) {
        SetErrorWithoutDiag(ODBC_ALLOC_STMT);
        SetDiag(ODBCCancelPointC::kInFlightText);
        return;
    }
    try {
        lastRc_ = SQLAllocHandle(SQL_HANDLE_STMT, hdbc, &handle_);
        if (!Succeeded(lastRc_)) {
            handle_ = nullptr;
            SetError(lastRc_, ODBC_ALLOC_STMT, SQL_HANDLE_DBC, hdbc);
        }
    } catch (...) {
        handle_ = nullptr;
        SetErrorWithoutDiag(ODBC_ALLOC_STMT_EX);
    }
}

ODBCStatementC::~ODBCStatementC() {
    // The cursor is built on this statement, so it goes first, while the handle still exists.
    cursor_.reset();
    cancelPoint_->FreeStatement(handle_);
}

bool ODBCStatementC::IsValid() const { return handle_ != nullptr && GetErrorCode() == ODBC_OK; }

bool ODBCStatementC::Execute() {
    auto run = [&] { return RunCancellable([&] { return SQLExecDirect(handle_, SqlText(), SQL_NTS); }); };
    if (!RunDriver(ODBC_EXEC_DIRECT, ODBC_EXEC_DIRECT_EX, run, true)) return false;
    CreateCursor();
    return true;
}

// The cancel point covers the driver call alone. A cancel clears the
// statement's diagnostics when it starts and may post its own when it ends:
// while it is in flight the execution reads none.
int ODBCStatementC::RunCancellable(const std::function<int()>& call) {
    static_assert(kHeldByCancel == SQL_INVALID_HANDLE);
    ODBCCancelPointC::CallC running(*cancelPoint_, handle_);
    const int rc = call();
    heldByCancel_ = running.End();
    if (heldByCancel_) cancelPoint_->CloseCursorLeftToCancel(handle_);
    // A call that returned SQL_SUCCESS (0) still gives -2 when a cancel is in flight, so Execute
    // fails and makes no cursor.
    return heldByCancel_ ? kHeldByCancel : rc;
}

void ODBCStatementC::CreateCursor() {
    // A repeated Execute keeps the cursor it already has.
    if (!cursor_) cursor_.reset(new (std::nothrow) ODBCCursorC(*this));
}

void DeleteAndClear(ODBCStatementC*& statement) {
    delete statement;
    statement = nullptr;
}
