#pragma once

#include "dbaccess/serverdb/DbConnectionBaseC.h"

class ODBCConnectionC;
class ODBCEnvironmentC;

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
    // Hands the pool connection back; always true.
    bool Disconnect() override;
    bool IsInitialized() const override { return odbcEnvironment_ != nullptr; }
    // False without a pool connection.
    bool TestConnection() override;
    virtual bool IsAlive();
    // From another thread than the one that runs a statement on the
    // connection: cancels the statement's execution; false when none runs.
    // Safe while the other thread runs it, never while it connects.
    bool CancelRunning();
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
};
