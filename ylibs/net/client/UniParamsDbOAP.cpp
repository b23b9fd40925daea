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

}  // namespace

// Buffers of one result row, bound by column number (from 1 on the wire,
// from 0 here). The API clears them before each row: a NULL reads as 0 or "".
class UniParamsDbOAP::RowBuffer {
public:
    // One size per column: 0 for an integer, else the text buffer's size with its NUL.
    RowBuffer(std::initializer_list<uint32_t> sizes) {
        for (uint32_t size : sizes) columns_.push_back(Column{std::vector<char>(size), 0});
    }

    bool Bind(OrdoOapUniparamAPI& api) {
        for (size_t index = 0; index < columns_.size(); ++index) {
            Column& column = columns_[index];
            const uint32_t number = static_cast<uint32_t>(index) + 1;
            const bool bound = column.text.empty()
                                   ? api.Bind(number, &column.number)
                                   : api.Bind(number, column.text.data(), static_cast<uint32_t>(column.text.size()));
            if (!bound) return false;
        }
        return true;
    }

    int32_t Int(int index) const { return columns_[index].number; }
    StringC Text(int index) const { return StringC(columns_[index].text.data()); }

private:
    struct Column {
        std::vector<char> text;
        int32_t number;
    };
    std::vector<Column> columns_;
};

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

int UniParamsDbOAP::Query(const char* format, Args args, RowBuffer& row, const std::function<bool()>& each) {
    if (!Run(format, args)) return -1;
    if (!row.Bind(*api_)) {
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
    RowBuffer row{0};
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
    cache_.Clear();
    RowBuffer ranges{0, 4001, 4001};
    RowBuffer enums{65, 4001, 0};
    RowBuffer sets{0, 129};
    bool stored = true;
    const bool read =
        Query(kSelectAllRanges, {}, ranges,
              [&] { return stored = cache_.AddRange(ranges.Int(0), ranges.Text(1), ranges.Text(2)); }) >= 0 &&
        Query(kSelectAllEnums, {}, enums,
              [&] { return stored = cache_.AddEnum(enums.Int(2), enums.Text(0), enums.Text(1)); }) >= 0 &&
        Query(kSelectSets, {}, sets, [&] { return stored = cache_.AddSet(sets.Int(0), sets.Text(1)); }) >= 0;
    if (read && !stored) errorText_ = "out of memory";
    return read && stored;
}

bool UniParamsDbOAP::ReadGroups() {
    if (api_ == nullptr) return false;
    RowBuffer row{0, 33, 129, 256};
    return Query(kSelectGroups, {}, row, [&] {
               auto* group = new (std::nothrow) UniParamGroupC(row.Int(0), row.Text(1), row.Text(2), row.Text(3));
               if (group != nullptr) groups_.Insert(row.Text(1).CStr(), group);
               return true;
           }) >= 0;
}

bool UniParamsDbOAP::ReadParams() {
    RowBuffer row{0, 129, 129, 2049, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 33};
    bool ok = true;
    const int rows = Query(kSelectParams, {}, row, [&] {
        UniParamRowC param(row.Int(0), row.Int(14), row.Text(1).CStr(), row.Text(2).CStr(), row.Text(3).CStr(),
                           row.Text(15).CStr());
        param.allowMultipleEnumValues = row.Int(4);
        param.isAdvanced = row.Int(5);
        param.isArray = row.Int(6);
        param.isReadOnly = row.Int(7);
        param.isWriteOnly = row.Int(8);
        param.isHidden = row.Int(9);
        param.isPassword = row.Int(10);
        param.isPath = row.Int(11);
        param.isMultiline = row.Int(12);
        param.isEncrypted = row.Int(13);
        ok = AddParam(param);
        return ok;
    });
    return rows >= 0 && ok;
}

bool UniParamsDbOAP::ReadSets(NameList* list) {
    return cache_.VisitSets([&](int32_t id, const StringC& name) { return RegisterSet(list, id, name); });
}

bool UniParamsDbOAP::ReadSetValues(UniParamSetC* set) {
    if (api_ == nullptr) return false;
    RowBuffer row{0, 129, 0, 4001};
    bool ok = true;
    const int rows = Query(kSelectSetValues, {set->GetId()}, row, [&] {
        ok = AddSetValue(set, row.Text(1), row.Int(2), row.Text(3));
        return ok;
    });
    return rows >= 0 && ok;
}

bool UniParamsDbOAP::ReadParamValue(UniParamSetC* set, StringC codeName, UniParamValueC* value) {
    if (api_ == nullptr) return false;
    RowBuffer row{0, 129, 0, 4001};
    if (Query(kSelectValue, {set->GetId(), codeName}, row, [] { return false; }) <= 0) return false;
    *value = MakeValue(codeName, row.Int(2), row.Text(3));
    return value->GetKind() != UNIPARAM_NONE;
}

bool UniParamsDbOAP::ReadSingleSet(StringC name) {
    if (api_ == nullptr) return false;
    int32_t id = 0;
    if (FirstId(kSelectSetId, {name}, &id) <= 0) return false;
    auto* set = new (std::nothrow) UniParamSetC(name, id);
    ReplaceSingleSet(set);
    const bool ok = set != nullptr && ReadSetValues(set);
    if (!ok) ReplaceSingleSet(nullptr);  // a set that was not read whole is not kept
    return ok;
}

bool UniParamsDbOAP::GetSetId(StringC name, int32_t* id) {
    return api_ != nullptr && FirstId(kSelectSetId, {name}, id) > 0;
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
    if (FirstId(kSelectValueId, {codeName, setName}, &valueId) <= 0) return false;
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
    if (EncodeStoredValue(codeName, &text, value.GetKind(), nullptr) == UNIPARAM_NONE) return false;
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
    if (found < 0) return false;
    if (found == 0) {
        SetError(UERR_DB_PARAM_READ_ERROR);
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
    if (api_ == nullptr || !Write(kInsertSet, {name})) return false;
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

bool UniParamsDbOAP::BeginTransaction() {
    if (api_ == nullptr) return false;
    if (!api_->SetAutoCommit(false)) {
        errorText_ = api_->GetErrorMessage();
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
