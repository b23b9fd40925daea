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

const char kSavepoint[] = "SAVEPOINT uniparams_step";
const char kRollbackToSavepoint[] = "ROLLBACK TO SAVEPOINT uniparams_step";
const char kReleaseSavepoint[] = "RELEASE SAVEPOINT uniparams_step";
// Without it PostgreSQL gives every statement of a transaction its own snapshot.
const char kRepeatableRead[] = "SET TRANSACTION ISOLATION LEVEL REPEATABLE READ";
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

static_assert(UniParamsRowBufferC::kNull == kODBCNullData);

// Binds the row's columns by number (from 1 for the driver); the driver
// reports a NULL in the column's indicator.
bool Bind(UniParamsRowBufferC& row, ODBCCursorC& cursor) {
    for (int index = 0; index < row.Columns(); ++index) {
        const int number = index + 1;
        const uint32_t size = row.TextSize(index);
        ODBCLenT* indicator = row.Indicator(index);
        *indicator = static_cast<ODBCLenT>(size);  // a text's buffer size on the way in
        const bool bound = size == 0 ? cursor.BindLong(number, row.Number(index), indicator)
                                     : cursor.BindString(number, row.TextBuffer(index), indicator);
        if (!bound) return false;
    }
    return true;
}

}  // namespace

void UniParamsDbODBC::StatementDeleter::operator()(ODBCStatementC* statement) const { DeleteAndClear(statement); }

UniParamsDbODBC::UniParamsDbODBC() = default;

UniParamsDbODBC::~UniParamsDbODBC() {
    cache_.Clear();
    if (connection_ != nullptr) environment_->ReleaseConnection(connection_);
    environment_.reset();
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

// One reconnection per operation, then the statement runs once more; when
// it then succeeds, the error of the first attempt is forgotten.
UniParamsDbODBC::StatementPtr UniParamsDbODBC::ExecuteReconnecting(const StringC& sql, Texts texts, int code,
                                                                   const char* operation) {
    const int lastCode = lastError_;
    const StringC lastText = errorText_;
    StatementPtr statement = Execute(sql, texts, code);
    if (statement != nullptr) return statement;
    DebugPrint("ERROR UniParamsDbODBC::%s: Execute failed. Statement:'%s'. Errorm msg: %s\n", operation, sql.CStr(),
               errorText_.CStr());
    if (!Reconnect()) return nullptr;
    statement = Execute(sql, texts, code);
    if (statement != nullptr) SetError(lastCode, lastText);
    return statement;
}

// Fetches the rows of an executed query into `row`, calling `each` after
// every row until it returns false. The rows fetched, or -1 for a result
// without columns or a failed bind or fetch (that one recorded with `code`).
int UniParamsDbODBC::ReadRows(ODBCStatementC& statement, UniParamsRowBufferC& row, int code,
                              const std::function<bool()>& each) {
    ODBCCursorC* cursor = statement.GetResultSet();
    if (cursor == nullptr || cursor->IsEmpty()) return -1;
    if (!Bind(row, *cursor)) {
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
    UniParamsRowBufferC row = UniParamsRowBufferC::Id();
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
    return cache_.Fill(
        [this](const char* sql, UniParamsRowBufferC& row, const std::function<bool()>& each) {
            StatementPtr statement = Execute(Sql(sql), {}, UERR_DB_ERROR);
            return statement == nullptr ? -1 : ReadRows(*statement, row, UERR_DB_ERROR, each);
        },
        &errorText_);
}

bool UniParamsDbODBC::ReadGroups() {
    if (connection_ == nullptr) return false;
    StatementPtr statement = Execute(Sql(kSelectGroups), {}, UERR_DB_GROUP_READ_ERROR);
    UniParamsRowBufferC row = UniParamsRowBufferC::Groups();
    return statement != nullptr && ReadRows(*statement, row, UERR_DB_GROUP_READ_ERROR, [&] {
        UniParamGroupC* group = row.NewGroup();
        if (group != nullptr) groups_.Insert(group->GetCodeName().CStr(), group);
        return true;
    }) >= 0;
}

bool UniParamsDbODBC::ReadParams() {
    StatementPtr statement = Execute(Sql(kSelectParams), {}, UERR_DB_PARAM_READ_ERROR);
    if (statement == nullptr) return false;
    UniParamsRowBufferC row = UniParamsRowBufferC::Params();
    bool ok = true;
    int rows = ReadRows(*statement, row, UERR_DB_PARAM_READ_ERROR, [&] { return ok = AddParam(row.Param()); });
    return rows >= 0 && ok;
}

// From the set cache, in its walk order.
bool UniParamsDbODBC::ReadSets(NameList* list) {
    return cache_.VisitSets([&](int32_t id, const StringC& name) { return RegisterSet(list, id, name); });
}

bool UniParamsDbODBC::ReadSetValues(UniParamSetC* set) {
    if (connection_ == nullptr) return false;
    StatementPtr statement = Execute(Sql(kSelectSetValues, set->GetId()), {}, UERR_DB_GROUP_READ_ERROR);
    if (statement == nullptr) return false;
    UniParamsRowBufferC row = UniParamsRowBufferC::Values();
    bool ok = true;
    int rows = ReadRows(*statement, row, UERR_DB_GROUP_READ_ERROR,
                        [&] { return ok = AddSetValue(set, row.CodeName(), row.TypeId(), row.StoredText()); });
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
    UniParamsRowBufferC row = UniParamsRowBufferC::Values();
    int rows = ReadRows(*statement, row, UERR_DB_PARAM_READ_ERROR, [] { return false; });
    if (rows < 0) DebugPrint("ERROR: UniParamsDbODBC::ReadParamValue('%s') - IsEmpty\n", codeName.CStr());
    if (rows == 0) DebugPrint("ERROR: UniParamsDbODBC::ReadParamValue('%s') - HasNext\n", codeName.CStr());
    if (rows > 0) {
        *value = MakeValue(codeName, row.TypeId(), row.StoredText());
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
    return cache_.FindRange(paramId, minimum, maximum);
}

UniParamEnumC* UniParamsDbODBC::ReadEnums(StringC codeName, int kind, int32_t paramId, int* count) {
    return cache_.MakeEnums(codeName, kind, paramId, count);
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
    const int found = statement == nullptr ? -1 : FirstId(*statement, UERR_DB_PARAM_READ_ERROR, &valueId);
    if (found == 0) SetError(UERR_PARAM_DOES_NOT_EXIST);
    if (found <= 0) return false;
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

// A driver without the isolation statement reads in one transaction anyway
// (SQLite's are serializable); its refusal is not an error of the read.
bool UniParamsDbODBC::BeginRead() {
    if (!BeginTransaction()) {
        lastError_ = UERR_DB_ERROR;
        return false;
    }
    StatementPtr statement(connection_->CreateStatement(kRepeatableRead));
    if (statement != nullptr && statement->IsValid()) statement->Execute();
    return true;
}

bool UniParamsDbODBC::EndRead() { return CommitTransaction(); }

void UniParamsDbODBC::Rollback() {
    connection_->Rollback();
    connection_->SetAutoCommit(true);
    inTransaction_ = false;
}
