#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/StringC.h"
#include "params/UniParamsStatementDbC.h"

class ODBCConnectionC;
class ODBCEnvironmentC;
class ODBCStatementC;

// Back end on an ODBC data source (database name = data source name). Load
// connects once and reads the range, enumeration and set tables into caches;
// every other read and write runs one statement, its texts bound as
// parameters. BeginUpdate .. EndUpdate is one transaction. The storage
// operations are UniParamsStatementDbC's; this class runs their statements.
class UniParamsDbODBC : public UniParamsStatementDbC {
public:
    UniParamsDbODBC();
    ~UniParamsDbODBC() override;

    bool Load(int mode) override;
    bool BeginUpdate() override;
    bool EndUpdate() override;
    bool BeginTransaction() override;
    bool CommitTransaction() override;
    bool BeginRead() override;
    bool EndRead() override;

protected:
    bool IsOpen() const override { return connection_ != nullptr; }
    bool Run(const char* format, Args args) override;
    // A lookup that may reconnect replaces a dead connection once, outside a transaction.
    int Query(const char* format, Args args, UniParamsRowBufferC& row, const std::function<bool()>& each,
              Lookup lookup) override;

    // The statements of a write step: inside an update, a savepoint.
    bool InTransaction() override { return inTransaction_; }
    bool Begin() override { return BeginTransaction(); }
    bool Commit() override { return CommitTransaction(); }
    void Rollback() override;
    bool Savepoint() override;
    bool ReleaseSavepoint() override;
    void RollbackToSavepoint() override;

private:
    struct StatementDeleter {
        void operator()(ODBCStatementC* statement) const;
    };
    using StatementPtr = std::unique_ptr<ODBCStatementC, StatementDeleter>;
    using Texts = std::vector<std::string>;

    bool Connect();
    bool Reconnect();
    StatementPtr Execute(const StringC& sql, const Texts& texts, int code);
    StatementPtr ExecuteReconnecting(const StringC& sql, const Texts& texts, int code);
    int ReadRows(ODBCStatementC& statement, UniParamsRowBufferC& row, int code, const std::function<bool()>& each);

    std::unique_ptr<ODBCEnvironmentC> environment_;
    ODBCConnectionC* connection_ = nullptr;
    bool inTransaction_ = false;
};
