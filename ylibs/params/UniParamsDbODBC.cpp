#include "params/UniParamsDbODBC.h"

#include <new>

#include "dbaccess/odbc/ODBCConnectionC.h"
#include "dbaccess/odbc/ODBCCursorC.h"
#include "dbaccess/odbc/ODBCEnvironmentC.h"
#include "dbaccess/odbc/ODBCPreparedStatementC.h"
#include "dbaccess/odbc/ODBCStatementC.h"
#include "dbaccess/odbc/ODBCTypes.h"
#include "foundation/Trace.h"
#include "params/UniParamsSql.h"

using namespace uniparams_sql;

namespace {

// Buckets of the range and set caches at start (2^3).
constexpr int kCacheBits = 3;

const char kSavepoint[] = "SAVEPOINT uniparams_step";
const char kRollbackToSavepoint[] = "ROLLBACK TO SAVEPOINT uniparams_step";
const char kReleaseSavepoint[] = "RELEASE SAVEPOINT uniparams_step";
const char kConnectionLost[] = "the connection to the database was lost; the changes are not stored";

// A statement text for ODBC: every '%q' literal becomes a parameter marker
// (its text is bound, never spliced in); every %d takes the next id.
template <typename... Ids>
StringC Sql(const char* text, Ids... ids) {
    StringC sql(text);
    sql.Replace("'%q'", "?", true);
    if constexpr (sizeof...(Ids) == 0) {
        return sql;
    } else {
        return StringC::Format(sql.CStr(), static_cast<int>(ids)...);
    }
}

// A prepared statement with `texts` bound to its markers in order; the
// caller checks IsValid.
ODBCStatementC* Prepare(ODBCConnectionC& connection, const StringC& sql, std::initializer_list<const char*> texts) {
    ODBCPreparedStatementC* statement = connection.GetPrepared(sql.CStr());
    int index = 1;
    for (const char* text : texts) {
        if (statement == nullptr || !statement->IsValid() || !statement->BindString(index++, text)) break;
    }
    return statement;
}

}  // namespace

// Buffers of one result row, bound by column number. Columns are indexed
// from 0 here; a NULL reads as 0 or the empty text.
class UniParamsDbODBC::RowBuffer {
public:
    // One size per column: 0 for an integer, else the text buffer's size with its NUL.
    RowBuffer(std::initializer_list<int> sizes) {
        for (int size : sizes) columns_.push_back(Column{std::vector<char>(size), 0, 0});
    }

    bool Bind(ODBCCursorC& cursor) {
        for (size_t index = 0; index < columns_.size(); ++index) {
            Column& column = columns_[index];
            int number = static_cast<int>(index) + 1;
            column.length = static_cast<ODBCLenT>(column.text.size());
            bool bound = column.text.empty() ? cursor.BindLong(number, &column.number, &column.length)
                                             : cursor.BindString(number, column.text.data(), &column.length);
            if (!bound) return false;
        }
        return true;
    }

    bool IsNull(int index) const { return columns_[index].length == kODBCNullData; }
    int32_t Int(int index) const { return IsNull(index) ? 0 : columns_[index].number; }
    StringC Text(int index) const { return IsNull(index) ? StringC() : StringC(columns_[index].text.data()); }

private:
    struct Column {
        std::vector<char> text;
        int32_t number;
        ODBCLenT length;
    };
    std::vector<Column> columns_;
};

void UniParamsDbODBC::StatementDeleter::operator()(ODBCStatementC* statement) const { DeleteAndClear(statement); }

UniParamsDbODBC::UniParamsDbODBC() { ClearCaches(); }

UniParamsDbODBC::~UniParamsDbODBC() {
    ClearCaches();
    if (connection_ != nullptr) environment_->ReleaseConnection(connection_);
    environment_.reset();
}

void UniParamsDbODBC::ClearCaches() {
    ranges_.reset(new HashTableC<ParamRangeEntryC>(kCacheBits));
    enums_.Clear();
    setCache_.reset(new HashTableC<ValueSetEntryC>(kCacheBits));
}

bool UniParamsDbODBC::Connect() {
    if (connection_ != nullptr) return true;
    if (environment_ == nullptr) {
        environment_.reset(new (std::nothrow) ODBCEnvironmentC);
        if (environment_ == nullptr || !environment_->IsValid()) {
            SetError(UERR_DB_OPEN_ERROR, environment_ ? environment_->GetErrorText() : "");
            environment_.reset();
            return false;
        }
    }
    connection_ = environment_->GetConnection(database_.CStr(), user_.CStr(), password_.CStr());
    if (connection_ != nullptr && connection_->Connect()) return true;
    SetError(UERR_DB_OPEN_ERROR, connection_ ? connection_->GetErrorText() : "");
    if (connection_ != nullptr) environment_->ReleaseConnection(connection_);
    connection_ = nullptr;
    return false;
}

// Replaces a dead connection by a new one. Never inside a transaction: its
// earlier statements died with the old session, and going on would hide that.
bool UniParamsDbODBC::Reconnect() {
    if (inTransaction_ || connection_->IsAlive()) return false;
    connection_->Disconnect();
    environment_->ReleaseConnection(connection_);
    connection_ = environment_->GetConnection(database_.CStr(), user_.CStr(), password_.CStr());
    if (connection_ == nullptr) return false;
    if (!connection_->Connect()) {
        errorText_ = connection_->GetErrorText();
        return false;
    }
    connection_->SetAutoCommit(true);
    return true;
}

UniParamsDbODBC::StatementPtr UniParamsDbODBC::Execute(const StringC& sql, Texts texts, int code) {
    StatementPtr statement(texts.size() == 0 ? connection_->CreateStatement(sql.CStr())
                                             : Prepare(*connection_, sql, texts));
    if (statement != nullptr && statement->IsValid() && statement->Execute()) return statement;
    SetError(code, statement ? statement->GetErrorText() : "");
    return nullptr;
}

// One reconnection per operation, then the statement runs once more.
UniParamsDbODBC::StatementPtr UniParamsDbODBC::ExecuteReconnecting(const StringC& sql, Texts texts, int code,
                                                                   const char* operation) {
    StatementPtr statement = Execute(sql, texts, code);
    if (statement != nullptr) return statement;
    DebugPrint("ERROR UniParamsDbODBC::%s: Execute failed. Statement:'%s'. Errorm msg: %s\n", operation, sql.CStr(),
               errorText_.CStr());
    if (!Reconnect()) return nullptr;
    return Execute(sql, texts, code);
}

// Fetches the rows of an executed query into `row`, calling `each` after
// every row until it returns false. The rows fetched, or -1 for a result
// without columns or a failed bind or fetch (that one recorded with `code`).
int UniParamsDbODBC::ReadRows(ODBCStatementC& statement, RowBuffer& row, int code,
                              const std::function<bool()>& each) {
    ODBCCursorC* cursor = statement.GetResultSet();
    if (cursor == nullptr || cursor->IsEmpty()) return -1;
    if (!row.Bind(*cursor)) {
        SetError(code, cursor->GetErrorText());
        return -1;
    }
    int rows = 0;
    while (cursor->Fetch()) {
        ++rows;
        if (!each()) break;
    }
    if (cursor->GetErrorCode() != ODBC_OK) {
        SetError(code, cursor->GetErrorText());
        rows = -1;
    }
    cursor->Close();
    return rows;
}

// -1 without result columns, 0 without a row, else 1 with the first row's integer.
int UniParamsDbODBC::FirstId(ODBCStatementC& statement, int code, int32_t* id) {
    RowBuffer row{0};
    int rows = ReadRows(statement, row, code, [] { return false; });
    if (rows > 0) *id = row.Int(0);
    return rows;
}

bool UniParamsDbODBC::Load(int mode) {
    if (loaded_) return true;
    loadMode_ = mode;
    if (!Connect()) return false;
    connection_->SetAutoCommit(true);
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

bool UniParamsDbODBC::FillCaches() {
    ClearCaches();
    return ReadRanges() && ReadEnumRows() && ReadSetRows();
}

// The first row of a parameter wins; rows without a parameter are left out.
bool UniParamsDbODBC::ReadRanges() {
    StatementPtr statement = Execute(Sql(kSelectAllRanges), {}, UERR_DB_ERROR);
    RowBuffer row{0, 4001, 4001};
    return statement != nullptr && ReadRows(*statement, row, UERR_DB_ERROR, [&] {
        int32_t id = row.Int(0);
        if (!row.IsNull(0)) ranges_->Insert(&id, sizeof id, ParamRangeEntryC{id, row.Text(1), row.Text(2), true});
        return true;
    }) >= 0;
}

bool UniParamsDbODBC::ReadEnumRows() {
    StatementPtr statement = Execute(Sql(kSelectAllEnums), {}, UERR_DB_ERROR);
    RowBuffer row{65, 4001, 0};
    return statement != nullptr && ReadRows(*statement, row, UERR_DB_ERROR, [&] {
        if (!row.IsNull(2)) enums_.Add(ParamEnumEntryC{row.Int(2), row.Text(0), row.Text(1)});
        return true;
    }) >= 0;
}

// The first row of a set id wins.
bool UniParamsDbODBC::ReadSetRows() {
    StatementPtr statement = Execute(Sql(kSelectSets), {}, UERR_DB_ERROR);
    RowBuffer row{0, 129};
    return statement != nullptr && ReadRows(*statement, row, UERR_DB_ERROR, [&] {
        int32_t id = row.Int(0);
        setCache_->Insert(&id, sizeof id, ValueSetEntryC{id, row.Text(1)});
        return true;
    }) >= 0;
}

bool UniParamsDbODBC::ReadGroups() {
    if (connection_ == nullptr) return false;
    StatementPtr statement = Execute(Sql(kSelectGroups), {}, UERR_DB_GROUP_READ_ERROR);
    RowBuffer row{0, 33, 129, 256};
    return statement != nullptr && ReadRows(*statement, row, UERR_DB_GROUP_READ_ERROR, [&] {
        auto* group = new (std::nothrow) UniParamGroupC(row.Int(0), row.Text(1), row.Text(2), row.Text(3));
        if (group != nullptr) groups_.Insert(row.Text(1).CStr(), group);
        return true;
    }) >= 0;
}

bool UniParamsDbODBC::ReadParams() {
    StatementPtr statement = Execute(Sql(kSelectParams), {}, UERR_DB_PARAM_READ_ERROR);
    if (statement == nullptr) return false;
    RowBuffer row{0, 129, 129, 2049, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 33};
    bool ok = true;
    int rows = ReadRows(*statement, row, UERR_DB_PARAM_READ_ERROR, [&] {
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

// From the set cache, in its walk order.
bool UniParamsDbODBC::ReadSets(NameList* list) {
    bool ok = true;
    setCache_->ForEach([&](const ValueSetEntryC& entry) { ok = ok && RegisterSet(list, entry.setId, entry.name); });
    return ok;
}

bool UniParamsDbODBC::ReadSetValues(UniParamSetC* set) {
    if (connection_ == nullptr) return false;
    StatementPtr statement = Execute(Sql(kSelectSetValues, set->GetId()), {}, UERR_DB_GROUP_READ_ERROR);
    if (statement == nullptr) return false;
    RowBuffer row{0, 129, 0, 4001};
    bool ok = true;
    int rows = ReadRows(*statement, row, UERR_DB_GROUP_READ_ERROR, [&] {
        ok = AddSetValue(set, row.Text(1), row.Int(2), row.Text(3));
        return ok;
    });
    return rows >= 0 && ok;
}

bool UniParamsDbODBC::ReadParamValue(UniParamSetC* set, StringC codeName, UniParamValueC* value) {
    if (connection_ == nullptr) {
        DebugPrint("ERROR: UniParamsDbODBC::ReadParamValue('%s') - DBC==NULL\n", codeName.CStr());
        return false;
    }
    StatementPtr statement = ExecuteReconnecting(Sql(kSelectValue, set->GetId()), {codeName.CStr()},
                                                 UERR_DB_PARAM_READ_ERROR, "ReadParamValue");
    if (statement == nullptr) return false;
    RowBuffer row{0, 129, 0, 4001};
    int rows = ReadRows(*statement, row, UERR_DB_PARAM_READ_ERROR, [] { return false; });
    if (rows < 0) DebugPrint("ERROR: UniParamsDbODBC::ReadParamValue('%s') - IsEmpty\n", codeName.CStr());
    if (rows == 0) DebugPrint("ERROR: UniParamsDbODBC::ReadParamValue('%s') - HasNext\n", codeName.CStr());
    if (rows > 0) {
        *value = MakeValue(codeName, row.Int(2), row.Text(3));
        if (value->GetKind() != UNIPARAM_NONE) return true;
    }
    SetError(UERR_PARAM_DOES_NOT_EXIST);
    return false;
}

bool UniParamsDbODBC::ReadSingleSet(StringC name) {
    if (connection_ == nullptr) {
        DebugPrint("ERROR UniParamsDbODBC::ReadSingleSet: DBC is NULL\n");
        return false;
    }
    StatementPtr statement =
        ExecuteReconnecting(Sql(kSelectSetId), {name.CStr()}, UERR_DB_SETS_READ_ERROR, "ReadSingleSet");
    if (statement == nullptr) return false;
    int32_t id = 0;
    int rows = FirstId(*statement, UERR_DB_SETS_READ_ERROR, &id);
    if (rows <= 0) {
        DebugPrint("ERROR UniParamsDbODBC::ReadSingleSet: IsEmpty=%d\n", rows < 0 ? 1 : 0);
        return false;
    }
    auto* set = new (std::nothrow) UniParamSetC(name, id);
    ReplaceSingleSet(set);
    bool ok = set != nullptr && ReadSetValues(set);
    // A set that was not read whole is not kept.
    if (!ok) ReplaceSingleSet(nullptr);
    return ok;
}

bool UniParamsDbODBC::GetSetId(StringC name, int32_t* id) {
    if (connection_ == nullptr) return false;
    StatementPtr statement =
        ExecuteReconnecting(Sql(kSelectSetId), {name.CStr()}, UERR_DB_SETS_READ_ERROR, "GetSetId");
    return statement != nullptr && FirstId(*statement, UERR_DB_SETS_READ_ERROR, id) > 0;
}

bool UniParamsDbODBC::ReadRange(StringC, int32_t paramId, StringC* minimum, StringC* maximum) {
    ParamRangeEntryC entry = ranges_->Find(&paramId, sizeof paramId);
    if (!entry.cached) return false;
    *minimum = entry.minText;
    *maximum = entry.maxText;
    return true;
}

UniParamEnumC* UniParamsDbODBC::ReadEnums(StringC codeName, int kind, int32_t paramId, int* count) {
    *count = 0;
    int entries = 0;
    for (auto* node = enums_.Oldest(); node != nullptr; node = node->newer) {
        if (node->value.paramId == paramId) ++entries;
    }
    if (entries == 0) return nullptr;
    auto* enums = new (std::nothrow) UniParamEnumC[entries];
    if (enums == nullptr) return nullptr;
    for (auto* node = enums_.Oldest(); node != nullptr; node = node->newer) {
        if (node->value.paramId != paramId) continue;
        bool parsed = false;
        UniParamValueC value(codeName, kind, node->value.valueText.CStr(), nullptr, &parsed);
        if (parsed) enums[(*count)++] = UniParamEnumC(node->value.name, value);
    }
    return enums;
}

bool UniParamsDbODBC::WriteParamValue(StringC setName, UniParamValueC& stored, const void* payload) {
    if (connection_ == nullptr) return false;
    return WriteValue(setName, stored, payload);
}

bool UniParamsDbODBC::WriteValue(const StringC& setName, UniParamValueC& stored, const void* payload) {
    StringC codeName = stored.GetName();
    StatementPtr statement =
        Execute(Sql(kSelectValueId), {codeName.CStr(), setName.CStr()}, UERR_DB_PARAM_READ_ERROR);
    int32_t valueId = 0;
    if (statement == nullptr || FirstId(*statement, UERR_DB_PARAM_READ_ERROR, &valueId) <= 0) return false;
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
    if (Execute(Sql(kUpdateValue, valueId), {text.CStr()}, UERR_DB_WRITE_ERROR) == nullptr) return false;
    stored = value;
    return true;
}

bool UniParamsDbODBC::InsertParamValue(int32_t setId, UniParamValueC* value, StringC text) {
    if (connection_ == nullptr) return false;
    StringC codeName = value->GetName();
    StatementPtr statement = Execute(Sql(kSelectParamId), {codeName.CStr()}, UERR_DB_PARAM_READ_ERROR);
    if (statement == nullptr) return false;
    int32_t paramId = 0;
    if (FirstId(*statement, UERR_DB_PARAM_READ_ERROR, &paramId) <= 0 ||
        EncodeStoredValue(codeName, &text, value->GetKind(), nullptr) == UNIPARAM_NONE) {
        SetError(UERR_PARAM_DOES_NOT_EXIST);
        return false;
    }
    return Execute(Sql(kInsertValue, paramId, setId), {text.CStr()}, UERR_DB_WRITE_ERROR) != nullptr;
}

bool UniParamsDbODBC::AddSet(StringC name) {
    if (connection_ == nullptr) return false;
    if (Execute(Sql(kInsertSet), {name.CStr()}, UERR_DB_WRITE_ERROR) == nullptr) return false;
    int32_t id = 0;
    if ((loadMode_ & UNIPARAMS_LOAD_ALL_SETS) && GetSetId(name, &id)) {
        auto* set = new (std::nothrow) UniParamSetC(name, id);
        if (set != nullptr) sets_.Insert(name.CStr(), set);
    }
    return true;
}

bool UniParamsDbODBC::DeleteSet(StringC name) {
    if (connection_ == nullptr) return false;
    UniParamSetC* set = FindSet(name);
    if (set == nullptr) {
        SetError(UERR_SET_NOT_FOUND);
        return false;
    }
    bool nested = false;
    if (!BeginStep(&nested)) return false;
    bool ok = EndStep(nested, DeleteSetRows(set));
    if (ok) set->MarkDeleted();
    return ok;
}

// The set's row goes before its values.
bool UniParamsDbODBC::DeleteSetRows(UniParamSetC* set) {
    return Execute(Sql(kDeleteSet, set->GetId()), {}, UERR_DB_WRITE_ERROR) != nullptr &&
           Execute(Sql(kDeleteSetValues, set->GetId()), {}, UERR_DB_WRITE_ERROR) != nullptr;
}

bool UniParamsDbODBC::DeleteParamValue(StringC setName, StringC codeName) {
    if (connection_ == nullptr) return false;
    UniParamSetC* set = FindSet(setName);
    if (set == nullptr) {
        SetError(UERR_SET_NOT_FOUND);
        return false;
    }
    bool nested = false;
    if (!BeginStep(&nested)) return false;
    bool ok = EndStep(nested, DeleteValueRow(set, codeName));
    if (ok) {
        // The set in memory holds its values in every load mode.
        UniParamValueC* value = set->Values().Find(codeName.CStr());
        if (value != nullptr) value->MarkDeleted();
    }
    return ok;
}

bool UniParamsDbODBC::DeleteValueRow(UniParamSetC* set, const StringC& codeName) {
    StatementPtr statement = Execute(Sql(kSelectParamId), {codeName.CStr()}, UERR_DB_WRITE_ERROR);
    if (statement == nullptr) return false;
    int32_t paramId = 0;
    if (FirstId(*statement, UERR_DB_WRITE_ERROR, &paramId) <= 0) {
        SetError(UERR_DB_WRITE_ERROR);
        return false;
    }
    return Execute(Sql(kDeleteValue, set->GetId(), paramId), {}, UERR_DB_WRITE_ERROR) != nullptr;
}

bool UniParamsDbODBC::BeginStep(bool* nested) {
    *nested = inTransaction_;
    if (!*nested) return BeginTransaction();
    return Execute(Sql(kSavepoint), {}, UERR_DB_WRITE_ERROR) != nullptr;
}

// Commits (or releases the savepoint) after success, rolls back after a
// failure; the failure's code and text stay.
bool UniParamsDbODBC::EndStep(bool nested, bool ok) {
    if (!nested) {
        if (ok) return CommitTransaction();
        Rollback();
        return false;
    }
    if (ok) return Execute(Sql(kReleaseSavepoint), {}, UERR_DB_WRITE_ERROR) != nullptr;
    for (const char* sql : {kRollbackToSavepoint, kReleaseSavepoint}) {
        StatementPtr statement(connection_->CreateStatement(sql));
        if (statement != nullptr) statement->Execute();
    }
    return false;
}

bool UniParamsDbODBC::BeginUpdate() { return BeginTransaction(); }

bool UniParamsDbODBC::EndUpdate() { return CommitTransaction(); }

bool UniParamsDbODBC::BeginTransaction() {
    if (connection_ == nullptr) return false;
    if (!connection_->SetAutoCommit(false)) {
        SetError(UERR_DB_WRITE_ERROR, connection_->GetErrorText());
        return false;
    }
    inTransaction_ = true;
    return true;
}

// A failed commit is reported and the transaction rolled back; auto-commit
// is on again afterwards either way. A driver may report a commit on a lost
// session as done, so a dead connection counts as a failed commit.
bool UniParamsDbODBC::CommitTransaction() {
    if (connection_ == nullptr) return false;
    bool alive = connection_->IsAlive();
    bool committed = alive && connection_->Commit();
    if (!committed) {
        SetError(UERR_DB_WRITE_ERROR, alive ? connection_->GetErrorText() : kConnectionLost);
        connection_->Rollback();
    }
    inTransaction_ = false;
    if (connection_->SetAutoCommit(true)) return committed;
    if (committed) SetError(UERR_DB_WRITE_ERROR, connection_->GetErrorText());
    return false;
}

void UniParamsDbODBC::Rollback() {
    connection_->Rollback();
    connection_->SetAutoCommit(true);
    inTransaction_ = false;
}
