/*
 * Logs in to a data source over ODBC, runs its transactions and creates the statements that work
 * on it. Most driver calls go through RunDriver, which gets one code for a failed call and another
 * for an exception. Steps that a cancel on another thread could disturb, such as a commit, a
 * disconnect or the close, first consult the shared cancel point, which may refuse them or finish
 * the close later. A login timeout has to be set before Connect, and Connect tells the cancel
 * point which driver it deals with.
 */
#include "dbaccess/odbc/ODBCConnectionC.h"

#include "dbaccess/odbc/ODBCEnvironmentC.h"
#include "dbaccess/odbc/ODBCPreparedStatementC.h"
#include "dbaccess/odbc/ODBCProcedureC.h"
#include "dbaccess/odbc/ODBCStatementC.h"
#include "foundation/StringC.h"

#include <sql.h>
#include <sqlext.h>

#include <new>
#include <utility>

namespace {

SQLCHAR* Text(char* text) { return reinterpret_cast<SQLCHAR*>(text); }

}  // namespace

ODBCConnectionC::ODBCConnectionC(const ODBCEnvironmentC& environment, const char* dsn, const char* user,
                                 const char* password)
    : ODBCErrorC(SQL_HANDLE_DBC), henv_(HandleOf(environment)) {
    // The login is copied because Connect and TestConnection use it long after the constructor. A
    // data source name of 40 characters is kept as its first 31.
    SafeStrcpy(dsn_, dsn, sizeof dsn_);
    SafeStrcpy(user_, user, sizeof user_);
    SafeStrcpy(password_, password, sizeof password_);
    try {
        lastRc_ = SQLAllocHandle(SQL_HANDLE_DBC, henv_, &handle_);
        if (!Succeeded(lastRc_)) {
            handle_ = nullptr;
            // There is no connection handle to ask for the reason, so the diagnostic is read from
            // the environment handle. The null handle_ makes IsValid false.
            SetError(lastRc_, ODBC_ALLOC_DBC, SQL_HANDLE_ENV, henv_);
        }
    } catch (...) {
        handle_ = nullptr;
        SetErrorWithoutDiag(ODBC_INIT_DBC);
    }
}

// After an earlier CloseHandle the handle is null, and the cancel point then returns at once, so
// nothing is closed twice.
ODBCConnectionC::~ODBCConnectionC() { CloseHandle({}); }

// A cancel still in flight on one of the statements uses the handle: the
// cancel point closes it once that is back.
bool ODBCConnectionC::CloseHandle(std::function<void()> closedLate) {
    const bool now = cancelPoint_->CloseConnection(handle_, connected_, std::move(closedLate));
    // Both fields are cleared even when the close was left for later: from here on the handle
    // belongs to the cancel's thread, which may free it at any moment.
    handle_ = nullptr;
    connected_ = false;
    return now;
}

bool ODBCConnectionC::Connect() {
    if (connected_) return true;
    connected_ = RunDriver(ODBC_CONNECT, ODBC_CONNECT_EX, [&] {
        return SQLConnect(handle_, Text(dsn_), SQL_NTS, Text(user_), SQL_NTS, Text(password_), SQL_NTS);
    });
    if (connected_) NameDriverToCancelPoint();
    return connected_;
}

// A driver whose name cannot be read is never touched under a cancel.
void ODBCConnectionC::NameDriverToCancelPoint() {
    SQLCHAR name[64] = {};
    SQLSMALLINT length = 0;
    try {
        // Only the first eight letters count, in any case: "psqlodbcw.so" matches "psqlodbc". A
        // failed call leaves an empty name, which doesn't match.
        if (!Succeeded(SQLGetInfo(handle_, SQL_DRIVER_NAME, name, sizeof name, &length))) name[0] = '\0';
    } catch (...) {
        name[0] = '\0';
    }
    cancelPoint_->SetDriverName(reinterpret_cast<const char*>(name));
}

bool ODBCConnectionC::Disconnect() {
    if (!connected_) return true;
    // This asks without waiting, unlike CancelsSettled. After a refusal connected_ stays true, so
    // that CloseHandle still knows it has to disconnect.
    if (cancelPoint_->Busy()) {
        SetErrorWithoutDiag(ODBC_DISCONNECT);
        SetDiag(ODBCCancelPointC::kInFlightText);
        return false;
    }
    connected_ = !RunDriver(ODBC_DISCONNECT, ODBC_DISCONNECT_EX, [&] { return SQLDisconnect(handle_); });
    return !connected_;
}

bool ODBCConnectionC::SetLoginTimeout(int seconds) {
    // The driver takes this attribute as a number carried in the pointer argument itself, not as
    // the address of one.
    auto value = reinterpret_cast<SQLPOINTER>(static_cast<uintptr_t>(seconds));
    return RunDriver(ODBC_SET_LOGIN_TIMEOUT, ODBC_SET_LOGIN_TIMEOUT_EX,
                     [&] { return SQLSetConnectAttr(handle_, SQL_ATTR_LOGIN_TIMEOUT, value, 0); });
}

bool ODBCConnectionC::SetAutoCommit(bool on) {
    if (!CancelsSettled(ODBC_SET_COMMIT)) return false;  // switching it on commits
    auto value = reinterpret_cast<SQLPOINTER>(static_cast<uintptr_t>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF));
    return RunDriver(ODBC_SET_COMMIT, ODBC_SET_COMMIT_EX,
                     [&] { return SQLSetConnectAttr(handle_, SQL_ATTR_AUTOCOMMIT, value, 0); });
}

bool ODBCConnectionC::GetAutoCommit(bool* on) {
    SQLUINTEGER value = 0;
    if (!RunDriver(ODBC_GET_COMMIT, ODBC_GET_COMMIT_EX,
                   [&] { return SQLGetConnectAttr(handle_, SQL_ATTR_AUTOCOMMIT, &value, 0, nullptr); }))
        return false;
    *on = value == SQL_AUTOCOMMIT_ON;
    return true;
}

bool ODBCConnectionC::EndTransaction(int completion, int32_t code, int32_t exceptionCode) {
    // The wait comes first, since a cancel that arrives late could stop the commit or rollback
    // itself. A refusal is reported under the same code as a failure of the driver.
    if (!CancelsSettled(code)) return false;
    return RunDriver(code, exceptionCode,
                     [&] { return SQLEndTran(SQL_HANDLE_DBC, handle_, static_cast<SQLSMALLINT>(completion)); });
}

bool ODBCConnectionC::CancelsSettled(int32_t code) {
    if (cancelPoint_->AwaitCancels()) return true;
    SetErrorWithoutDiag(code);
    SetDiag(ODBCCancelPointC::kInFlightText);
    return false;
}

bool ODBCConnectionC::Commit() { return EndTransaction(SQL_COMMIT, ODBC_COMMIT, ODBC_COMMIT_EX); }

bool ODBCConnectionC::Rollback() { return EndTransaction(SQL_ROLLBACK, ODBC_ROLLBACK, ODBC_ROLLBACK_EX); }

bool ODBCConnectionC::IsAlive() {
    SQLUINTEGER dead = 0;
    bool read = RunDriver(ODBC_CONN_STATE, ODBC_CONN_STATE, [&] {
        return SQLGetConnectAttr(handle_, SQL_ATTR_CONNECTION_DEAD, &dead, sizeof dead, nullptr);
    });
    // SQL_CD_FALSE is 0, the value dead starts with, so a failed read would look like a live
    // connection if read were not tested too.
    return read && dead == SQL_CD_FALSE;
}

bool ODBCConnectionC::TestConnection() {
    if (!connected_) return false;
    SQLHDBC probe = SQL_NULL_HDBC;
    try {
        lastRc_ = SQLAllocHandle(SQL_HANDLE_DBC, henv_, &probe);
        if (!Succeeded(lastRc_)) return false;
        lastRc_ = SQLConnect(probe, Text(dsn_), SQL_NTS, Text(user_), SQL_NTS, Text(password_), SQL_NTS);
        // The outcome is kept before SQLDisconnect overwrites lastRc_: a probe that logged in
        // counts as a success even if it disconnects badly.
        bool connected = Succeeded(lastRc_);
        if (connected) lastRc_ = SQLDisconnect(probe);
        SQLFreeHandle(SQL_HANDLE_DBC, probe);
        return connected;
    } catch (...) {
        return false;
    }
}

bool ODBCConnectionC::SetBusy(bool busy) {
    CriticalSectionGuardC guard(lock_);
    // Test and change happen under one lock, so of two threads that call SetBusy(true) on a free
    // connection one gets true and the other false.
    if (busy_ == busy) return false;
    busy_ = busy;
    return true;
}

// A driver that cannot tell is taken to refuse it.
bool ODBCConnectionC::GetsDataOfBoundColumns() {
    if (getDataExtensions_ < 0) {
        SQLUINTEGER mask = 0;
        SQLRETURN rc = SQL_ERROR;
        try {
            rc = SQLGetInfo(handle_, SQL_GETDATA_EXTENSIONS, &mask, sizeof mask, nullptr);
        } catch (...) {
            rc = SQL_ERROR;
        }
        // The mask is kept in 64 bits, so no answer of the driver can be mistaken for the -1 of
        // "not asked yet". A failure is stored as 0 and not asked again.
        getDataExtensions_ = Succeeded(rc) ? mask : 0;
    }
    return (getDataExtensions_ & SQL_GD_BOUND) != 0;
}

ODBCPreparedStatementC* ODBCConnectionC::GetPrepared(const char* sql) {
    // The nothrow form covers only the object's own memory; an exception from the constructor
    // would still reach the caller.
    return new (std::nothrow) ODBCPreparedStatementC(*this, sql, true);
}

ODBCProcedureC* ODBCConnectionC::CreateProcedure(const char* sql) {
    return new (std::nothrow) ODBCProcedureC(*this, sql);
}

ODBCStatementC* ODBCConnectionC::CreateStatement(const char* sql) {
    return new (std::nothrow) ODBCStatementC(*this, sql);
}

void ODBCConnectionC::ReleaseStatement(ODBCStatementC* statement) { delete statement; }
