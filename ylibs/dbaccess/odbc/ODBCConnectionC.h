#pragma once

#include "dbaccess/odbc/ODBCCancelPointC.h"
#include "dbaccess/odbc/ODBCErrorC.h"
#include "foundation/CriticalSectionClass.h"

#include <functional>
#include <memory>

class ODBCEnvironmentC;
class ODBCPreparedStatementC;
class ODBCProcedureC;
class ODBCStatementC;

// One connection to a data source; created and deleted by the pool of
// ODBCEnvironmentC and used by one thread at a time.
class ODBCConnectionC : public ODBCErrorC {
public:
    static constexpr int kMaxDsn = 31;
    static constexpr int kMaxUser = 106;
    static constexpr int kMaxPassword = 106;

    // Longer texts are cut to the limits above.
    ODBCConnectionC(const ODBCEnvironmentC& environment, const char* dsn, const char* user, const char* password);
    // CloseHandle, unless the pool did.
    ~ODBCConnectionC() override;

    bool IsValid() const override { return handle_ != nullptr; }

    // Both do nothing (and succeed) when already in the wanted state.
    bool Connect();
    // Refused while a cancel is in flight on one of the connection's
    // statements: the connection disconnects when it is closed.
    bool Disconnect();
    // Disconnects when still connected and frees the handle: now (true), or,
    // while a cancel is in flight on the connection, on the cancel's thread
    // once it is back, which then calls closedLate. Only the pool calls it.
    bool CloseHandle(std::function<void()> closedLate);
    // Seconds the driver may take to log in (SQL_ATTR_LOGIN_TIMEOUT); before Connect.
    bool SetLoginTimeout(int seconds);
    // Switching auto-commit, a commit and a rollback are refused (the
    // diagnostic says why) when a cancel is still in flight on the connection
    // after a moment's wait: the connection is left to it.
    bool SetAutoCommit(bool on);
    bool AutoCommitOff() { return SetAutoCommit(false); }
    // *on is left unchanged on failure.
    bool GetAutoCommit(bool* on);
    bool Commit();
    bool Rollback();
    // False when the driver reports the connection dead or cannot tell (58).
    bool IsAlive();
    // Connects and disconnects a second handle with the same login; records
    // no error code. False when not connected.
    bool TestConnection();
    // Only the pool calls it: false when the flag already has that value.
    bool SetBusy(bool busy);
    // Whether SQLGetData may read the rest of a bound column
    // (SQL_GETDATA_EXTENSIONS with SQL_GD_BOUND); asked of the driver once.
    bool GetsDataOfBoundColumns();

    // New statements on this connection, owned by the caller; null only when
    // no object could be allocated. The caller checks IsValid: a statement is
    // refused as above.
    ODBCPreparedStatementC* GetPrepared(const char* sql);
    ODBCProcedureC* CreateProcedure(const char* sql);
    ODBCStatementC* CreateStatement(const char* sql);
    // Deletes a statement made by this connection; null does nothing.
    void ReleaseStatement(ODBCStatementC* statement);

    // Where the statements of this connection run their executions and
    // another thread cancels them, aimed at a query; it outlives the
    // connection for a cancel that is still in flight.
    std::shared_ptr<ODBCCancelPointC> CancelPoint() const { return cancelPoint_; }

private:
    // Tells the cancel point the driver (SQL_DRIVER_NAME) it decides by.
    void NameDriverToCancelPoint();
    bool EndTransaction(int completion, int32_t code, int32_t exceptionCode);
    // False, with code and the reason kept, when a cancel is still in flight after a moment.
    bool CancelsSettled(int32_t code);

    void* henv_;
    char dsn_[kMaxDsn + 1] = {};
    char user_[kMaxUser + 1] = {};
    char password_[kMaxPassword + 1] = {};
    bool connected_ = false;
    CriticalSectionClass lock_;
    bool busy_ = false;
    int64_t getDataExtensions_ = -1;  // not asked yet
    std::shared_ptr<ODBCCancelPointC> cancelPoint_ = std::make_shared<ODBCCancelPointC>();
};
