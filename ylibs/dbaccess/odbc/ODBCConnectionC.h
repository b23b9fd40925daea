#pragma once

#include "dbaccess/odbc/ODBCCancelPointC.h"
#include "dbaccess/odbc/ODBCErrorC.h"
#include "foundation/CriticalSectionClass.h"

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
    // Disconnects when still connected, then frees the handle.
    ~ODBCConnectionC() override;

    bool IsValid() const override { return handle_ != nullptr; }

    // Both do nothing (and succeed) when already in the wanted state.
    bool Connect();
    bool Disconnect();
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

    // New statements on this connection, owned by the caller; null only when
    // no object could be allocated. The caller checks IsValid.
    ODBCPreparedStatementC* GetPrepared(const char* sql);
    ODBCProcedureC* CreateProcedure(const char* sql);
    ODBCStatementC* CreateStatement(const char* sql);
    // Deletes a statement made by this connection; null does nothing.
    void ReleaseStatement(ODBCStatementC* statement);

    // From another thread than the statement's: asks the driver to cancel the
    // execution that runs on a statement of this connection; false when none runs.
    bool CancelRunning() { return cancelPoint_.Cancel(); }
    // Where the statements of this connection run their executions.
    ODBCCancelPointC& CancelPoint() const { return cancelPoint_; }

private:
    void Close();
    bool EndTransaction(int completion, int32_t code, int32_t exceptionCode);

    void* henv_;
    char dsn_[kMaxDsn + 1] = {};
    char user_[kMaxUser + 1] = {};
    char password_[kMaxPassword + 1] = {};
    bool connected_ = false;
    CriticalSectionClass lock_;
    bool busy_ = false;
    mutable ODBCCancelPointC cancelPoint_;
};
