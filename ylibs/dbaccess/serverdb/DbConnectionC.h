#pragma once

#include "dbaccess/serverdb/DbConnectionBaseC.h"

#include <memory>

class ODBCCancelPointC;
class ODBCConnectionC;
class ODBCEnvironmentC;

// Error code of a Connect that found no free connection in the pool in time.
constexpr int32_t DB_CONN_POOL_FULL = -2;

// A server-database connection over a connection of the ODBC environment's
// pool; the environment is not owned.
class DbConnectionC : public DbConnectionBaseC {
public:
    // Not connected yet; without environment it is not initialized.
    DbConnectionC(ODBCEnvironmentC* environment, const char* dataSource, const char* user, const char* password);
    // Close.
    ~DbConnectionC() override;

    // Null when not initialized.
    DbStatementC* CreateStatement(DbTxOptionsC options, int32_t objectCode, int32_t action, int32_t subQuery,
                                  int32_t reserved) override;
    // Takes a connection from the pool when it has none and connects it; on
    // failure the code and text are kept and the pool connection goes back.
    bool Connect() override;
    // Bounds of the next Connect: the wait for a free connection of the pool
    // (DB_CONN_POOL_FULL after it) and the seconds the driver may take to log
    // in. Without them Connect waits as long as these take.
    void SetConnectLimits(int poolWaitMs, int loginTimeoutSeconds);
    // Hands the pool connection back; always true.
    bool Disconnect() override;
    bool IsInitialized() const override { return odbcEnvironment_ != nullptr; }
    // False without a pool connection.
    bool TestConnection() override;
    virtual bool IsAlive();
    // Where another thread cancels the executions on the connection; it
    // outlives the connection. Null without a connection of the pool.
    std::shared_ptr<ODBCCancelPointC> CancelPoint() const;
    // Auto-commit off, commit, rollback; false when not initialized or not connected.
    bool BeginTransaction() override;
    bool Commit() override;
    bool Rollback() override;

    // Disconnect, then forget the environment.
    void Close();
    StringC GetDataSource() const { return dataSource_; }
    StringC GetUser() const { return user_; }

private:
    bool HasConnection() const { return IsInitialized() && odbcConnection_ != nullptr; }

    ODBCConnectionC* odbcConnection_ = nullptr;
    ODBCEnvironmentC* odbcEnvironment_;
    StringC dataSource_;
    StringC user_;
    StringC password_;
    int poolWaitMs_;
    int loginTimeoutSeconds_ = 0;
};
