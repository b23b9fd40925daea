#include "params/UniParamsDbODBC.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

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
// (its text, in *texts, is bound, never spliced in); every %d takes the next
// id. False when the arguments do not match the placeholders.
bool Sql(const char* format, std::initializer_list<UniParamsSqlArgC> args, StringC* sql,
         std::vector<std::string>* texts) {
    std::string text;
    const UniParamsSqlArgC* arg = args.begin();
    for (const char* p = format; *p != '\0';) {
        const bool literal = strncmp(p, "'%q'", 4) == 0;
        const bool id = !literal && strncmp(p, "%d", 2) == 0;
        if (!literal && !id) {
            text += *p++;
            continue;
        }
        if (arg == args.end() || arg->isText != literal) return false;
        if (literal) {
            text += '?';
            texts->emplace_back(arg->text);
        } else {
            text += std::to_string(arg->id);
        }
        p += literal ? 4 : 2;
        ++arg;
    }
    *sql = text.c_str();
    return arg == args.end();
}

// A prepared statement with texts bound to its markers in order; the caller
// checks IsValid.
ODBCStatementC* Prepare(ODBCConnectionC& connection, const StringC& sql, const std::vector<std::string>& texts) {
    ODBCPreparedStatementC* statement = connection.GetPrepared(sql.CStr());
    int index = 1;
    for (const std::string& text : texts) {
        if (statement == nullptr || !statement->IsValid() || !statement->BindString(index++, text.c_str())) break;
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

// A value longer than its column's buffer is read again, whole; where the
// driver cannot read the rest, the read fails rather than keep it cut.
bool ReadCutTexts(UniParamsRowBufferC& row, ODBCCursorC& cursor, bool restReadable) {
    for (int index = 0; index < row.Columns(); ++index) {
        const uint32_t size = row.TextSize(index);
        if (size == 0) continue;
        std::string whole;
        if (!cursor.GetCutText(index + 1, *row.Indicator(index), size, restReadable, whole)) return false;
        row.SetWholeText(index, std::move(whole));
    }
    return true;
}

}  // namespace

void UniParamsDbODBC::StatementDeleter::operator()(ODBCStatementC* statement) const { DeleteAndClear(statement); }

UniParamsDbODBC::UniParamsDbODBC() = default;

UniParamsDbODBC::~UniParamsDbODBC() {
    ClearCaches();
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

UniParamsDbODBC::StatementPtr UniParamsDbODBC::Execute(const StringC& sql, const Texts& texts, int code) {
    StatementPtr statement(texts.empty() ? connection_->CreateStatement(sql.CStr())
                                         : Prepare(*connection_, sql, texts));
    if (statement != nullptr && statement->IsValid() && statement->Execute()) return statement;
    SetError(code, statement ? statement->GetErrorText() : "");
    return nullptr;
}

// One reconnection per operation, then the statement runs once more; when
// it then succeeds, the error of the first attempt is forgotten.
UniParamsDbODBC::StatementPtr UniParamsDbODBC::ExecuteReconnecting(const StringC& sql, const Texts& texts, int code) {
    const int lastCode = lastError_;
    const StringC lastText = errorText_;
    StatementPtr statement = Execute(sql, texts, code);
    if (statement != nullptr) return statement;
    DebugPrint("ERROR UniParamsDbODBC: Execute failed. Statement:'%s'. Error message: %s\n", sql.CStr(),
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
    const bool restReadable = connection_->GetsDataOfBoundColumns();
    int rows = 0;
    while (cursor->Fetch() && ReadCutTexts(row, *cursor, restReadable)) {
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

bool UniParamsDbODBC::Load(int mode) {
    if (loaded_) return true;
    loadMode_ = mode;
    if (!Connect()) return false;
    connection_->SetAutoCommit(true);
    return LoadTables();
}

int UniParamsDbODBC::Query(const char* format, Args args, UniParamsRowBufferC& row, const std::function<bool()>& each,
                           Lookup lookup) {
    StringC sql;
    Texts texts;
    if (!Sql(format, args, &sql, &texts)) {
        errorText_ = "a statement's arguments do not match it";
        return -1;
    }
    StatementPtr statement = lookup == Lookup::mayReconnect ? ExecuteReconnecting(sql, texts, lastError_)
                                                            : Execute(sql, texts, lastError_);
    return statement == nullptr ? -1 : ReadRows(*statement, row, lastError_, each);
}

bool UniParamsDbODBC::Run(const char* format, Args args) {
    StringC sql;
    Texts texts;
    if (!Sql(format, args, &sql, &texts)) {
        errorText_ = "a statement's arguments do not match it";
        return false;
    }
    return Execute(sql, texts, lastError_) != nullptr;
}

bool UniParamsDbODBC::Savepoint() { return Execute(kSavepoint, {}, UERR_DB_WRITE_ERROR) != nullptr; }

bool UniParamsDbODBC::ReleaseSavepoint() { return Execute(kReleaseSavepoint, {}, UERR_DB_WRITE_ERROR) != nullptr; }

// The failure's code and text stay.
void UniParamsDbODBC::RollbackToSavepoint() {
    for (const char* sql : {kRollbackToSavepoint, kReleaseSavepoint}) {
        StatementPtr statement(connection_->CreateStatement(sql));
        if (statement != nullptr) statement->Execute();
    }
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
