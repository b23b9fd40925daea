#include "dbaccess/odbc/ODBCStatementC.h"

#include "dbaccess/odbc/ODBCConnectionC.h"

#include <sql.h>

#include <new>

ODBCStatementC::ODBCStatementC(const ODBCConnectionC& connection, const char* sql)
    : ODBCErrorC(SQL_HANDLE_STMT), sql_(sql), cancelPoint_(connection.CancelPoint()) {
    void* hdbc = HandleOf(connection);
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
    cursor_.reset();
    if (handle_ == nullptr) return;
    try {
        SQLFreeHandle(SQL_HANDLE_STMT, handle_);
    } catch (...) {
    }
}

bool ODBCStatementC::IsValid() const { return handle_ != nullptr && GetErrorCode() == ODBC_OK; }

// The cancel point covers the driver call alone: a cancel clears the
// statement's diagnostics, which a failure is recorded from afterwards.
bool ODBCStatementC::Execute() {
    auto run = [&] {
        const ODBCCancelPointC::CallC running(cancelPoint_, handle_);
        return SQLExecDirect(handle_, SqlText(), SQL_NTS);
    };
    if (!RunDriver(ODBC_EXEC_DIRECT, ODBC_EXEC_DIRECT_EX, run, true)) return false;
    CreateCursor();
    return true;
}

void ODBCStatementC::CreateCursor() {
    if (!cursor_) cursor_.reset(new (std::nothrow) ODBCCursorC(*this));
}

void DeleteAndClear(ODBCStatementC*& statement) {
    delete statement;
    statement = nullptr;
}
