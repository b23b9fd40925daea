#include "net/client/UniParamsDbOAP.h"

#include <new>
#include <vector>

#include "foundation/Trace.h"
#include "net/client/OapDBEnvironment.h"
#include "net/client/OrdoOapUniparamAPI.h"
#include "params/UniParamsSql.h"

using namespace uniparams_sql;

namespace {

const char kRollback[] = "ROLLBACK";
const char kSavepoint[] = "SAVEPOINT uniparams_step";
const char kRollbackToSavepoint[] = "ROLLBACK TO SAVEPOINT uniparams_step";
const char kReleaseSavepoint[] = "RELEASE SAVEPOINT uniparams_step";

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
    cache_.Clear();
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

bool UniParamsDbOAP::Run(const char* format, Args args) {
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
                          const std::function<bool()>& each) {
    if (!Run(format, args)) return -1;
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

bool UniParamsDbOAP::Write(const char* format, Args args) {
    if (!Run(format, args)) return false;
    api_->Close();  // the statement has run; a failed close changes nothing stored
    return true;
}

int UniParamsDbOAP::FirstId(const char* format, Args args, int32_t* id) {
    UniParamsRowBufferC row = UniParamsRowBufferC::Id();
    const int rows = Query(format, args, row, [] { return false; });
    if (rows > 0) *id = row.Int(0);
    return rows < 0 ? -1 : rows;
}

// A later Load only makes a new API object when SetEnvironment dropped the old one.
bool UniParamsDbOAP::Load(int mode) {
    if (loaded_) return api_ != nullptr || OpenApi();
    loadMode_ = mode;
    if (environment_ == nullptr || (api_ == nullptr && !OpenApi())) {
        SetError(UERR_DB_OPEN_ERROR, "");
        return false;
    }
    if (!FillCaches()) {
        lastError_ = UERR_DB_ERROR;
        return false;
    }
    if (!ReadGroups()) {
        lastError_ = UERR_DB_GROUP_READ_ERROR;
        return false;
    }
    if (!ReadParams()) {
        lastError_ = UERR_DB_PARAM_READ_ERROR;
        return false;
    }
    if (!ReadSets(nullptr)) {
        lastError_ = UERR_DB_SETS_READ_ERROR;
        return false;
    }
    loaded_ = 1;
    return true;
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

bool UniParamsDbOAP::FillCaches() {
    return cache_.Fill(
        [this](const char* sql, UniParamsRowBufferC& row, const std::function<bool()>& each) {
            return Query(sql, {}, row, each);
        },
        &errorText_);
}

bool UniParamsDbOAP::ReadGroups() {
    if (api_ == nullptr) return false;
    UniParamsRowBufferC row = UniParamsRowBufferC::Groups();
    return Query(kSelectGroups, {}, row, [&] {
               UniParamGroupC* group = row.NewGroup();
               if (group != nullptr) groups_.Insert(group->GetCodeName().CStr(), group);
               return true;
           }) >= 0;
}

bool UniParamsDbOAP::ReadParams() {
    UniParamsRowBufferC row = UniParamsRowBufferC::Params();
    bool ok = true;
    const int rows = Query(kSelectParams, {}, row, [&] { return ok = AddParam(row.Param()); });
    return rows >= 0 && ok;
}

bool UniParamsDbOAP::ReadSets(NameList* list) {
    return cache_.VisitSets([&](int32_t id, const StringC& name) { return RegisterSet(list, id, name); });
}

// A failed statement is recorded as the ODBC back end records it.
bool UniParamsDbOAP::ReadSetValues(UniParamSetC* set) {
    if (api_ == nullptr) return false;
    UniParamsRowBufferC row = UniParamsRowBufferC::Values();
    bool ok = true;
    const int rows = Query(kSelectSetValues, {set->GetId()}, row,
                           [&] { return ok = AddSetValue(set, row.CodeName(), row.TypeId(), row.StoredText()); });
    if (rows < 0) lastError_ = UERR_DB_GROUP_READ_ERROR;
    return rows >= 0 && ok;
}

bool UniParamsDbOAP::ReadParamValue(UniParamSetC* set, StringC codeName, UniParamValueC* value) {
    if (api_ == nullptr) return false;
    UniParamsRowBufferC row = UniParamsRowBufferC::Values();
    if (Query(kSelectValue, {set->GetId(), codeName}, row, [] { return false; }) <= 0) return false;
    *value = MakeValue(codeName, row.TypeId(), row.StoredText());
    return value->GetKind() != UNIPARAM_NONE;
}

bool UniParamsDbOAP::ReadSingleSet(StringC name) {
    if (api_ == nullptr) return false;
    int32_t id = 0;
    if (!FindSetId(name, &id)) return false;
    auto* set = new (std::nothrow) UniParamSetC(name, id);
    ReplaceSingleSet(set);
    const bool ok = set != nullptr && ReadSetValues(set);
    if (!ok) ReplaceSingleSet(nullptr);  // a set that was not read whole is not kept
    return ok;
}

bool UniParamsDbOAP::GetSetId(StringC name, int32_t* id) { return api_ != nullptr && FindSetId(name, id); }

// A set that is not there leaves the error code alone; a failed lookup does not.
bool UniParamsDbOAP::FindSetId(const StringC& name, int32_t* id) {
    const int found = FirstId(kSelectSetId, {name}, id);
    if (found < 0) lastError_ = UERR_DB_SETS_READ_ERROR;
    return found > 0;
}

bool UniParamsDbOAP::ReadRange(StringC, int32_t paramId, StringC* minimum, StringC* maximum) {
    return cache_.FindRange(paramId, minimum, maximum);
}

UniParamEnumC* UniParamsDbOAP::ReadEnums(StringC codeName, int kind, int32_t paramId, int* count) {
    return cache_.MakeEnums(codeName, kind, paramId, count);
}

bool UniParamsDbOAP::WriteParamValue(StringC setName, UniParamValueC& stored, const void* payload) {
    if (api_ == nullptr) return false;
    const StringC codeName = stored.GetName();
    int32_t valueId = 0;
    const int found = FirstId(kSelectValueId, {codeName, setName}, &valueId);
    if (found <= 0) {
        // Each failure leaves a code of its own; a failed statement keeps its text.
        if (found == 0) errorText_ = StringC();
        lastError_ = found < 0 ? UERR_DB_PARAM_READ_ERROR : UERR_PARAM_DOES_NOT_EXIST;
        return false;
    }
    bool built = false;
    UniParamValueC value(codeName, stored.GetKind(), nullptr, payload, &built);
    if (!built) {
        SetError(UERR_BAD_FORMAT);
        return false;
    }
    if (!CheckValue(codeName, value)) {
        SetError(UERR_OUT_OF_RANGE);
        return false;
    }
    StringC text = value.GetText();
    if (EncodeStoredValue(codeName, &text, value.GetKind(), nullptr) == UNIPARAM_NONE) {
        SetError(UERR_CRYPT_ERROR);
        return false;
    }
    if (!Write(kUpdateValue, {text, valueId})) {
        lastError_ = UERR_DB_WRITE_ERROR;
        return false;
    }
    stored = value;
    return true;
}

bool UniParamsDbOAP::InsertParamValue(int32_t setId, UniParamValueC* value, StringC text) {
    if (api_ == nullptr) return false;
    const StringC codeName = value->GetName();
    int32_t paramId = 0;
    const int found = FirstId(kSelectParamId, {codeName}, &paramId);
    if (found <= 0) {
        if (found == 0) errorText_ = StringC();
        lastError_ = UERR_DB_PARAM_READ_ERROR;
        return false;
    }
    if (EncodeStoredValue(codeName, &text, value->GetKind(), nullptr) == UNIPARAM_NONE) {
        SetError(UERR_PARAM_DOES_NOT_EXIST);
        return false;
    }
    if (Write(kInsertValue, {paramId, text, setId})) return true;
    lastError_ = UERR_DB_WRITE_ERROR;
    return false;
}

bool UniParamsDbOAP::AddSet(StringC name) {
    if (api_ == nullptr) return false;
    if (!Write(kInsertSet, {name})) {
        lastError_ = UERR_DB_WRITE_ERROR;
        return false;
    }
    int32_t id = 0;
    if ((loadMode_ & UNIPARAMS_LOAD_ALL_SETS) && GetSetId(name, &id)) {
        auto* set = new (std::nothrow) UniParamSetC(name, id);
        if (set != nullptr && !sets_.Insert(name.CStr(), set)) delete set;
    }
    return true;
}

bool UniParamsDbOAP::DeleteSet(StringC name) {
    if (api_ == nullptr) return false;
    UniParamSetC* set = FindSet(name);
    if (set == nullptr) {
        SetError(UERR_SET_NOT_FOUND);
        return false;
    }
    const bool ok = EndStep(BeginStep() && DeleteSetRows(set));
    if (ok) set->MarkDeleted();
    return ok;
}

// The set's row goes before its values.
bool UniParamsDbOAP::DeleteSetRows(const UniParamSetC* set) {
    if (!Write(kDeleteSet, {set->GetId()})) return false;
    if (Write(kDeleteSetValues, {set->GetId()})) return true;
    lastError_ = UERR_DB_WRITE_ERROR;
    return false;
}

bool UniParamsDbOAP::DeleteParamValue(StringC setName, StringC codeName) {
    if (api_ == nullptr) return false;
    UniParamSetC* set = FindSet(setName);
    if (set == nullptr) {
        SetError(UERR_SET_NOT_FOUND);
        return false;
    }
    const bool ok = EndStep(BeginStep() && DeleteValueRow(set, codeName));
    if (ok) {
        // The set in memory holds its values in every load mode.
        UniParamValueC* value = set->Values().Find(codeName.CStr());
        if (value != nullptr) value->MarkDeleted();
    }
    return ok;
}

bool UniParamsDbOAP::DeleteValueRow(const UniParamSetC* set, const StringC& codeName) {
    int32_t paramId = 0;
    if (FirstId(kSelectParamId, {codeName}, &paramId) <= 0) return false;
    if (Write(kDeleteValueRemote, {set->GetId(), paramId})) return true;
    lastError_ = UERR_DB_WRITE_ERROR;
    return false;
}

// A transaction of its own, or a savepoint inside a running update.
bool UniParamsDbOAP::BeginStep() {
    stepNested_ = inTransaction_;
    return stepNested_ ? Write(kSavepoint, {}) : BeginTransaction();
}

// The server has no rollback request: a failed step is undone by statement.
bool UniParamsDbOAP::EndStep(bool ok) {
    if (stepNested_) {
        if (ok) return Write(kReleaseSavepoint, {});
        Write(kRollbackToSavepoint, {});
        Write(kReleaseSavepoint, {});
        return false;
    }
    if (!inTransaction_) return false;  // the step never began
    if (ok) return CommitTransaction();
    Write(kRollback, {});
    api_->SetAutoCommit(true);
    inTransaction_ = false;
    return false;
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
        Write(kRollback, {});
    }
    inTransaction_ = false;
    if (api_->SetAutoCommit(true)) return committed;
    if (committed) SetError(UERR_DB_WRITE_ERROR, api_->GetErrorMessage());
    return false;
}
