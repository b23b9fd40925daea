#include "dbaccess/odbc/ODBCCancelPointC.h"

#include <sql.h>
#include <strings.h>

#include <algorithm>
#include <new>
#include <utility>

namespace {

// The driver manager's cancel alone. ThreadSanitizer names a frame by its
// caller, so a race inside SQLCancel shows under DriverCancel, and under no
// code of ours: scripts/tsan-qt.supp suppresses it by that frame.
__attribute__((noinline)) SQLRETURN CallSQLCancel(void* statementHandle) { return SQLCancel(statementHandle); }

}  // namespace

ODBCCancelPointC::CallC::CallC(ODBCCancelPointC& point, void* statementHandle)
    : point_(point), handle_(statementHandle) {
    std::lock_guard<std::mutex> guard(point_.lock_);
    point_.running_ = statementHandle;
}

bool ODBCCancelPointC::CallC::End() {
    if (ended_) return false;
    ended_ = true;
    std::lock_guard<std::mutex> guard(point_.lock_);
    point_.running_ = nullptr;
    const auto cancel = point_.FindLocked(handle_);
    if (cancel == point_.cancelling_.end()) return false;
    cancel->executionBack = true;
    return true;
}

std::vector<ODBCCancelPointC::InFlightC>::iterator ODBCCancelPointC::FindLocked(void* statementHandle) {
    return std::find_if(cancelling_.begin(), cancelling_.end(),
                        [statementHandle](const InFlightC& cancel) { return cancel.statement == statementHandle; });
}

bool ODBCCancelPointC::HeldLocked(void* statementHandle) const {
    return std::any_of(cancelling_.begin(), cancelling_.end(),
                       [statementHandle](const InFlightC& cancel) { return cancel.statement == statementHandle; });
}

ODBCCancelPointC::QueryId ODBCCancelPointC::BeginQuery() {
    std::lock_guard<std::mutex> guard(lock_);
    current_ = ++lastQuery_;
    return current_;
}

void ODBCCancelPointC::EndQuery(QueryId query) {
    std::lock_guard<std::mutex> guard(lock_);
    if (current_ == query) current_ = 0;
}

// The lock covers the handle's entry alone: the driver call may wait for a
// server that never answers, and the end of every call needs the lock. A
// second cancel of the same call would be a second driver call on its
// statement meanwhile.
bool ODBCCancelPointC::Cancel(QueryId query) {
    void* statement = nullptr;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (query != current_ || query == 0 || running_ == nullptr || HeldLocked(running_)) return false;
        statement = running_;
        try {
            cancelling_.push_back({statement});
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    const bool cancelled = DriverCancel(statement);
    FinishCancel(statement);
    return cancelled;
}

// The driver manager frees, without the statement's lock, records that the
// execution it cancels makes under that lock on the other thread: a race
// inside the manager that no caller of SQLCancel can avoid.
bool ODBCCancelPointC::DriverCancel(void* statementHandle) {
    SQLRETURN rc = SQL_ERROR;
    try {
        rc = CallSQLCancel(statementHandle);
    } catch (...) {
        rc = SQL_ERROR;
    }
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

bool ODBCCancelPointC::Busy() {
    std::lock_guard<std::mutex> guard(lock_);
    return !IdleLocked();
}

bool ODBCCancelPointC::AwaitCancels() {
    std::unique_lock<std::mutex> guard(lock_);
    return idle_.wait_for(guard, kSettleWait, [this] { return IdleLocked(); });
}

bool ODBCCancelPointC::CancelLeavesStatementAlone(const char* driverName) {
    return driverName != nullptr && strncasecmp(driverName, "psqlodbc", 8) == 0;
}

void ODBCCancelPointC::SetDriverName(const char* driverName) {
    std::lock_guard<std::mutex> guard(lock_);
    closeUnderCancel_ = CancelLeavesStatementAlone(driverName);
}

// The cursor is closed while the handle is still the cancel's: no other call
// on it can run meanwhile.
void ODBCCancelPointC::FinishCancel(void* statement) {
    bool close = false;
    {
        std::lock_guard<std::mutex> guard(lock_);
        const auto cancel = FindLocked(statement);
        close = cancel->executionBack && !cancel->closing;
        cancel->closing = true;
    }
    if (close) CloseCursorNow(statement);
    std::vector<void*> ready;
    {
        std::lock_guard<std::mutex> guard(lock_);
        cancelling_.erase(FindLocked(statement));
        const auto stillHeld = std::partition(left_.begin(), left_.end(), [this](void* h) { return HeldLocked(h); });
        try {
            ready.assign(stillHeld, left_.end());
            left_.erase(stillHeld, left_.end());
        } catch (const std::bad_alloc&) {
            ready.clear();  // left for the next cancel's end
        }
        freeing_ += static_cast<int>(ready.size());
    }
    for (void* handle : ready) FreeStatementNow(handle);
    void* connection = nullptr;
    bool connected = false;
    std::function<void()> closedLate;
    {
        std::lock_guard<std::mutex> guard(lock_);
        freeing_ -= static_cast<int>(ready.size());
        if (IdleLocked()) {
            connection = std::exchange(connectionLeft_, nullptr);
            connected = connectionLeftConnected_;
            closedLate = std::exchange(connectionClosedLate_, nullptr);
        }
    }
    if (connection != nullptr) CloseConnectionNow(connection, connected);
    idle_.notify_all();
    if (closedLate) closedLate();
}

void ODBCCancelPointC::FreeStatement(void* statementHandle) {
    if (statementHandle == nullptr) return;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (HeldLocked(statementHandle)) {
            try {
                left_.push_back(statementHandle);
                return;
            } catch (const std::bad_alloc&) {
                return;  // kept for good rather than freed under the cancel
            }
        }
    }
    FreeStatementNow(statementHandle);
}

bool ODBCCancelPointC::CloseConnection(void* connectionHandle, bool connected, std::function<void()> closedLate) {
    if (connectionHandle == nullptr) return true;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (!IdleLocked()) {
            connectionLeft_ = connectionHandle;
            connectionLeftConnected_ = connected;
            connectionClosedLate_ = std::move(closedLate);
            return false;
        }
    }
    CloseConnectionNow(connectionHandle, connected);
    return true;
}

// Whichever takes the close first, this or the cancel's thread once the
// cancel is back, closes the cursor; the other leaves it.
void ODBCCancelPointC::CloseCursorLeftToCancel(void* statementHandle) {
    {
        std::unique_lock<std::mutex> guard(lock_);
        if (!closeUnderCancel_) return;
        if (idle_.wait_for(guard, kCloseWait, [&] { return !HeldLocked(statementHandle); })) return;
        const auto cancel = FindLocked(statementHandle);
        if (cancel->closing) return;
        cancel->closing = true;
    }
    CloseCursorNow(statementHandle);
}

void ODBCCancelPointC::CloseCursorNow(void* statementHandle) {
    try {
        SQLFreeStmt(statementHandle, SQL_CLOSE);
    } catch (...) {
    }
}

void ODBCCancelPointC::FreeStatementNow(void* statementHandle) {
    try {
        SQLFreeHandle(SQL_HANDLE_STMT, statementHandle);
    } catch (...) {
    }
}

// A driver refuses to disconnect while a transaction is open: it is rolled back.
void ODBCCancelPointC::CloseConnectionNow(void* connectionHandle, bool connected) {
    try {
        if (connected && !SQL_SUCCEEDED(SQLDisconnect(connectionHandle))) {
            SQLEndTran(SQL_HANDLE_DBC, connectionHandle, SQL_ROLLBACK);
            SQLDisconnect(connectionHandle);
        }
        SQLFreeHandle(SQL_HANDLE_DBC, connectionHandle);
    } catch (...) {
    }
}
