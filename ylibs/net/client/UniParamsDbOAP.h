#pragma once

#include <cstdint>
#include <functional>

#include "net/client/OapSqlText.h"
#include "params/UniParamsStatementDbC.h"

class OapDBEnvironment;
class OrdoOapUniparamAPI;

// Back end on the parameter database held by the server: the fixed
// statements travel as text through one API object of the server's database
// environment, and come back as rows in bound buffers. The storage
// operations are UniParamsStatementDbC's, as for the ODBC back end; this
// class runs their statements. A statement whose rows end early or that does
// not close counts as failed.
class UniParamsDbOAP : public UniParamsStatementDbC {
public:
    UniParamsDbOAP() = default;
    ~UniParamsDbOAP() override;

    // The environment stays its owner's; an API object made on an earlier one is dropped.
    void SetEnvironment(OapDBEnvironment* environment);

    bool Load(int mode) override;
    bool BeginUpdate() override { return BeginTransaction(); }
    bool EndUpdate() override { return CommitTransaction(); }
    bool BeginTransaction() override;
    bool CommitTransaction() override;
    bool BeginRead() override;
    bool EndRead() override;

protected:
    bool IsOpen() const override { return api_ != nullptr; }
    // A write statement, closed after it succeeded.
    bool Run(const char* format, Args args) override;
    int Query(const char* format, Args args, UniParamsRowBufferC& row, const std::function<bool()>& each,
              Lookup lookup) override;
    const char* DeleteValueSql() const override;

    // The statements of a write step: inside an update, a savepoint. The
    // server has no rollback request: a failed step is undone by statement.
    bool InTransaction() override { return inTransaction_; }
    bool Begin() override { return BeginTransaction(); }
    bool Commit() override { return CommitTransaction(); }
    void Rollback() override;
    bool Savepoint() override { return Run(kSavepoint, {}); }
    bool ReleaseSavepoint() override { return Run(kReleaseSavepoint, {}); }
    void RollbackToSavepoint() override;

private:
    static constexpr char kSavepoint[] = "SAVEPOINT uniparams_step";
    static constexpr char kReleaseSavepoint[] = "RELEASE SAVEPOINT uniparams_step";

    void DropApi();
    // A new API object of the environment, connected, with auto-commit on.
    bool OpenApi();
    // Sends one statement; false with the API's message as error text.
    bool Send(const char* format, Args args);

    OrdoOapUniparamAPI* api_ = nullptr;
    OapDBEnvironment* environment_ = nullptr;
    bool inTransaction_ = false;
};
