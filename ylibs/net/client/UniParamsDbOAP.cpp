#include "net/client/UniParamsDbOAP.h"

#include <new>
#include <vector>

#include "foundation/Trace.h"
#include "net/client/OapDBEnvironment.h"
#include "net/client/OrdoOapUniparamAPI.h"
#include "params/UniParamsSql.h"
namespace {

const char kRollback[] = "ROLLBACK";
const char kRollbackToSavepoint[] = "ROLLBACK TO SAVEPOINT uniparams_step";

// Binds the row's columns by number (from 1 on the wire). The API clears
// them before each row: a NULL reads as 0 or "".
bool Bind(UniParamsRowBufferC& row, OrdoOapUniparamAPI& api) {
    for (int index = 0; index < row.Columns(); ++index) {
        const uint32_t number = static_cast<uint32_t>(index) + 1;
        const uint32_t size = row.TextSize(index);
        if (!(size == 0 ? api.Bind(number, row.Number(index)) : api.Bind(number, row.TextBuffer(index), size))) {
            return false;
        }
    }
    return true;
}

}  // namespace

UniParamsDbOAP::~UniParamsDbOAP() {
    ClearCaches();
    DropApi();
}

void UniParamsDbOAP::SetEnvironment(OapDBEnvironment* environment) {
    environment_ = environment;
    DropApi();
}

void UniParamsDbOAP::DropApi() {
    if (api_ == nullptr) return;
    api_->Disconnect();
    delete api_;
    api_ = nullptr;
    inTransaction_ = false;
}

bool UniParamsDbOAP::Send(const char* format, Args args) {
    StringC sql;
    if (!BuildSql(format, args, &sql)) {
        errorText_ = "a text cannot be placed in a statement";
        return false;
    }
    if (api_->Execute(sql.CStr())) return true;
    errorText_ = api_->GetErrorMessage();
    return false;
}

int UniParamsDbOAP::Query(const char* format, Args args, UniParamsRowBufferC& row,
                          const std::function<bool()>& each, Lookup) {
    if (!Send(format, args)) return -1;
    if (!Bind(row, *api_)) {
        errorText_ = "the result columns cannot be bound";
        api_->Close();
        return -1;
    }
    int rows = 0;
    bool stopped = false;
    while (!stopped && api_->HasNext()) {
        ++rows;
        stopped = !each();
    }
    const bool complete = stopped || api_->AtEnd();
    if (!complete) errorText_ = api_->GetErrorMessage();
    const bool closed = api_->Close();
    if (complete && !closed) errorText_ = api_->GetErrorMessage();
    return complete && closed ? rows : -1;
}

bool UniParamsDbOAP::Run(const char* format, Args args) {
    if (!Send(format, args)) return false;
    api_->Close();  // the statement has run; a failed close changes nothing stored
    return true;
}

// The remote form of Q16, as the server has always been sent it.
const char* UniParamsDbOAP::DeleteValueSql() const { return uniparams_sql::kDeleteValueRemote; }

// A later Load only makes a new API object when SetEnvironment dropped the
// old one; it fails as the first one does when that cannot be made.
bool UniParamsDbOAP::Load(int mode) {
    if (!loaded_) loadMode_ = mode;
    if (environment_ == nullptr || (api_ == nullptr && !OpenApi())) {
        SetError(UERR_DB_OPEN_ERROR, "");
        return false;
    }
    return loaded_ || LoadTables();
}

bool UniParamsDbOAP::OpenApi() {
    if (environment_ == nullptr) return false;
    api_ = environment_->CreateUniparamAPI();
    if (api_ != nullptr && !api_->Connect()) {
        delete api_;
        api_ = nullptr;
    }
    if (api_ != nullptr) api_->SetAutoCommit(true);
    return api_ != nullptr;
}

void UniParamsDbOAP::Rollback() {
    Run(kRollback, {});
    api_->SetAutoCommit(true);
    inTransaction_ = false;
}

void UniParamsDbOAP::RollbackToSavepoint() {
    Run(kRollbackToSavepoint, {});
    Run(kReleaseSavepoint, {});
}

bool UniParamsDbOAP::BeginRead() {
    if (BeginTransaction()) return true;
    lastError_ = UERR_DB_ERROR;
    return false;
}

bool UniParamsDbOAP::EndRead() { return CommitTransaction(); }

bool UniParamsDbOAP::BeginTransaction() {
    if (api_ == nullptr) return false;
    if (!api_->SetAutoCommit(false)) {
        SetError(UERR_DB_WRITE_ERROR, api_->GetErrorMessage());
        return false;
    }
    inTransaction_ = true;
    return true;
}

// A failed commit is reported and the rest rolled back; auto-commit is on
// again afterwards either way.
bool UniParamsDbOAP::CommitTransaction() {
    if (api_ == nullptr) return false;
    const bool committed = api_->Commit();
    if (!committed) {
        SetError(UERR_DB_WRITE_ERROR, api_->GetErrorMessage());
        Run(kRollback, {});
    }
    inTransaction_ = false;
    if (api_->SetAutoCommit(true)) return committed;
    if (committed) SetError(UERR_DB_WRITE_ERROR, api_->GetErrorMessage());
    return false;
}
