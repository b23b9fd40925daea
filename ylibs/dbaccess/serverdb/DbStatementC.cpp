/*
 * Runs one query or stored procedure over an ODBC connection. Values are added first, then
 * PrepareSql builds the text from them, Begin adjusts autocommit, Execute binds the inputs and
 * runs, OpenResult binds the output columns, Fetch fills them row by row, and EndTransaction
 * commits or rolls back. UPDATE and DELETE are procedures: their outputs are bound in Execute and
 * count as a single row, with no cursor. Steps return false on failure and, where there is a cause
 * to report, leave it in the error text.
 */
#include "dbaccess/serverdb/DbStatementC.h"

#include "dbaccess/odbc/ODBCConnectionC.h"
#include "dbaccess/odbc/ODBCCursorC.h"
#include "dbaccess/odbc/ODBCPreparedStatementC.h"
#include "dbaccess/odbc/ODBCProcedureC.h"
#include "dbaccess/serverdb/DbQueryCodes.h"
#include "dbaccess/serverdb/DbQueryFactory.h"

#include <cctype>
#include <cstring>
#include <string>
#include <utility>

namespace {

// The cast is needed because isalnum is undefined for negative char values.
bool IsWordChar(char c) { return isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Position of word at or after from where it stands as a word of its own; -1 when none.
int FindWord(const StringC& text, const char* word, int from) {
    const char* chars = text.CStr();
    int length = static_cast<int>(strlen(word));
    // In "SELECT DATEFROM FROM T" the hit at 11 is refused because an E precedes it, and the
    // search goes on to the one at 16.
    for (int pos = text.Find(from, word); pos >= 0; pos = text.Find(pos + 1, word)) {
        // At the end of the text the second test reads the terminating null, which is no word
        // character.
        if ((pos == 0 || !IsWordChar(chars[pos - 1])) && !IsWordChar(chars[pos + length])) return pos;
    }
    return -1;
}

// The buffer of a fixed-size value when it is large enough for the type.
template <typename T>
T* Buffer(DbValueC& value) {
    // Null tells the caller to refuse the value, since ODBC would otherwise read or write past a
    // buffer that is too small.
    return value.GetSize() >= static_cast<int32_t>(sizeof(T)) ? static_cast<T*>(value.GetData()) : nullptr;
}

}  // namespace

// Turns "select a from T where b = ? order by a" into "select count(*) from T where b = ? ".
// Everything between FROM and ORDER stays, including its markers, so the same inputs can be bound
// to the count.
StringC DbCountSql(const char* sql) {
    StringC text(sql);
    StringC upper(sql);
    // The upper-case copy serves the search alone; the result is cut from the original, so
    // literals keep their case.
    upper.ToUpper();
    StringC count("select count(*) ");
    int from = FindWord(upper, "FROM", 0);
    // A text without FROM, such as "UNKNOWN", gives the bare count text.
    if (from <= 0) return count;
    int order = FindWord(upper, "ORDER", from + 4);
    return count + (order < 0 ? text.Mid(from) : text.Mid(from, order - from));
}

// The connection is borrowed and must outlive the statement, because the destructor hands the ODBC
// statement back to it.
DbStatementC::DbStatementC(DbTxOptionsC options, ODBCConnectionC* connection, int32_t objectCode, int32_t action,
                           int32_t subQuery, int32_t reserved)
    : DbStatementBaseC(objectCode, action, subQuery, reserved),
      errorCode_(action == kDbInvalidCode ? DB_STMT_UNUSABLE : DB_STMT_OK),
      odbcConnection_(connection),
      isProcedure_(action == DB_ACTION_UPDATE || action == DB_ACTION_DELETE),
      txFlags_(options.flags),
      autoCommit_(options.autoCommit) {}

DbStatementC::~DbStatementC() {
    if (odbcStatement_ != nullptr) odbcConnection_->ReleaseStatement(odbcStatement_);
}

bool DbStatementC::ConnectionValid() const { return odbcConnection_ != nullptr && odbcConnection_->IsValid(); }

// Sets code and text, whereas FailText leaves the code as it was. Both return false so that a
// caller can return them directly.
bool DbStatementC::Fail(int32_t code, const char* text) {
    errorCode_ = code;
    return FailText(text);
}

bool DbStatementC::FailText(const char* text) {
    errorText_ = text;
    return false;
}

// The argument is ignored; the text comes from the codes and inputs. The inputs must be complete
// by now, because a text added later would be bound without a marker of its own.
void DbStatementC::PrepareSql(const char*) { DbQueryFactory().Build(objectCode_, action_, subQuery_, Inputs(), sql_); }

bool DbStatementC::Begin() {
    if (!ConnectionValid()) return false;
    bool on = false;
    if (!odbcConnection_->GetAutoCommit(&on)) return Fail(DB_STMT_GET_AUTOCOMMIT, odbcConnection_->GetErrorText());
    // Autocommit is switched off only if the options ask for 0 and the flag allows it. An
    // autoCommit option other than 0 or 1 leaves the connection as it is.
    bool switchOff = on && autoCommit_ == 0 && (txFlags_ & kDbTxAutoCommitOff) != 0;
    bool switchOn = !on && autoCommit_ == 1;
    // At most one of the two is true, so switchOn is also the new state: false when switching off.
    if ((switchOff || switchOn) && !odbcConnection_->SetAutoCommit(switchOn))
        return Fail(DB_STMT_SET_AUTOCOMMIT, odbcConnection_->GetErrorText());
    return true;
}

bool DbStatementC::Execute(bool countRows) {
    // Gives a procedure its one row for Fetch to report.
    rowPending_ = true;
    // The order matters: the connection is checked before it is used, and the count runs and
    // releases its own statement before the real one is created. A statement without any values is
    // refused.
    if (!ConnectionValid() || !CountRows(countRows) || !CreateOdbcStatement() || !HasValues()) return false;
    // The cast holds because CreateOdbcStatement creates a procedure under the same condition.
    bool bound = isProcedure_ ? BindProcedureParams(*static_cast<ODBCProcedureC*>(odbcStatement_))
                              : BindQueryInputs(*odbcStatement_);
    if (!bound) return false;
    if (!odbcStatement_->Execute()) return Fail(DB_STMT_EXECUTE, odbcStatement_->GetErrorText());
    return true;
}

bool DbStatementC::CountRows(bool countRows) {
    if (isProcedure_ || !countRows) {
        // A procedure is not counted: it reports 1 when a count was asked for, otherwise 0.
        rowCount_ = isProcedure_ && countRows ? 1 : 0;
        return true;
    }
    StringC text = DbCountSql(sql_.CStr());
    ODBCPreparedStatementC* counter = odbcConnection_->GetPrepared(text.CStr());
    bool counted = RunCount(counter);
    // Done here on success and failure alike, which lets RunCount return early.
    odbcConnection_->ReleaseStatement(counter);
    return counted;
}

bool DbStatementC::RunCount(ODBCPreparedStatementC* counter) {
    if (counter == nullptr) return false;
    if (!counter->IsValid()) return FailText(counter->GetErrorText());
    // The count text keeps the conditions of the query, so it needs the same inputs at the same
    // markers.
    if (HasValues() && !BindQueryInputs(*counter)) return false;
    if (!counter->Execute()) return FailText(counter->GetErrorText());
    ODBCCursorC* cursor = counter->GetResultSet();
    if (cursor == nullptr) return false;
    // Fetch writes into these locals. The member is set only after it succeeds, so a failed count
    // leaves rowCount_ unchanged.
    int32_t count = 0;
    ODBCLenT indicator = 0;
    if (!cursor->IsValid() || !cursor->BindLong(1, &count, &indicator) || !cursor->Fetch())
        return FailText(cursor->GetErrorText());
    rowCount_ = count;
    return true;
}

bool DbStatementC::CreateOdbcStatement() {
    // A repeated Execute gives back the former statement first. The cursor came from that
    // statement, so it is dropped with it.
    if (odbcStatement_ != nullptr) odbcConnection_->ReleaseStatement(odbcStatement_);
    odbcStatement_ = nullptr;
    odbcCursor_ = nullptr;
    if (action_ == DB_ACTION_GET || action_ == DB_ACTION_GETLIST)
        odbcStatement_ = odbcConnection_->GetPrepared(sql_.CStr());
    else if (isProcedure_)
        odbcStatement_ = odbcConnection_->CreateProcedure(sql_.CStr());
    if (odbcStatement_ == nullptr) return false;
    if (!odbcStatement_->IsValid()) return FailText(odbcStatement_->GetErrorText());
    return true;
}

bool DbStatementC::RefuseType(const DbValueC& value) {
    StringC text = StringC::Format("Value of type %d cannot be bound here", value.GetTypeCode());
    return Fail(DB_STMT_BAD_VALUE_TYPE, text.CStr());
}

// Types 1, 4, 6, 9 and 11 take no marker: the query objects read them.
bool DbStatementC::BindQueryInputs(ODBCPreparedStatementC& statement) {
    DbValueArrayC& inputs = Inputs();
    // Counts bound values, not positions. With texts at 1 and 6 and a date at 3, the texts get
    // markers 1 and 2, matching "Host like ?" and "Description like ?" in the event query.
    int marker = 0;
    for (int position = 1; position <= inputs.Capacity(); ++position) {
        DbValueC* value = inputs.Get(position);
        if (value == nullptr) continue;
        bool bound = false;
        switch (value->GetTypeCode()) {
            // This continue moves on to the next position, past the check of bound below the
            // switch.
            case DB_TYPE_NULL: case 4: case DB_TYPE_DATETIME: case DB_TYPE_INT: case 11: continue;
            case DB_TYPE_STRING: bound = statement.BindString(++marker, value->Text()); break;
            case DB_TYPE_TIMESTAMP: {
                auto* timestamp = Buffer<ODBCTimestampC>(*value);
                if (timestamp == nullptr) return RefuseType(*value);
                bound = statement.BindTimestamp(++marker, timestamp);
                break;
            }
            case DB_TYPE_LONG: {
                auto* number = Buffer<int32_t>(*value);
                if (number == nullptr) return RefuseType(*value);
                bound = statement.BindLong(++marker, number);
                break;
            }
            case DB_TYPE_BINARY: bound = statement.BindBinary(++marker, value->GetData(), value->GetSize()); break;
            default: return RefuseType(*value);
        }
        if (!bound) return FailText(statement.GetErrorText());
    }
    return true;
}

// Inputs, then outputs, numbered as one sequence from marker 1.
bool DbStatementC::BindProcedureParams(ODBCProcedureC& procedure) {
    // Empty positions use up no number: two inputs and one output get 1, 2 and 3. A missing
    // parameter must therefore be given as a DbNullValueC, or those after it move down.
    int marker = 0;
    for (DbValueArrayC* list : {&Inputs(), &Outputs()}) {
        for (int position = 1; position <= list->Capacity(); ++position) {
            DbValueC* value = list->Get(position);
            if (value != nullptr && !BindProcedureValue(procedure, ++marker, *value)) return false;
        }
    }
    return true;
}

bool DbStatementC::BindProcedureValue(ODBCProcedureC& procedure, int marker, DbValueC& value) {
    int32_t direction = value.GetDirection();
    bool bound = false;
    switch (value.GetTypeCode()) {
        // Unlike in a query, a null value takes a marker here.
        case DB_TYPE_NULL: bound = procedure.BindNull(marker); break;
        case DB_TYPE_STRING:
            // An output text needs the writable buffer and its size; other directions pass the
            // text itself.
            bound = direction == DB_OUTPUT
                        ? procedure.BindChars(marker, static_cast<char*>(value.GetData()), value.GetSize(), direction)
                        : procedure.BindString(marker, value.Text(), direction);
            break;
        case DB_TYPE_TIMESTAMP: {
            auto* timestamp = Buffer<ODBCTimestampC>(value);
            if (timestamp == nullptr) return RefuseType(value);
            bound = procedure.BindTimestamp(marker, timestamp, direction);
            break;
        }
        case DB_TYPE_UBIGINT: {
            auto* number = Buffer<uint64_t>(value);
            if (number == nullptr) return RefuseType(value);
            bound = procedure.BindUBigInt(marker, number, direction);
            break;
        }
        case DB_TYPE_LONG: {
            auto* number = Buffer<int32_t>(value);
            if (number == nullptr) return RefuseType(value);
            bound = procedure.BindLong(marker, number, direction);
            break;
        }
        case DB_TYPE_BINARY: bound = procedure.BindBinary(marker, value.GetData(), value.GetSize(), direction); break;
        default: return RefuseType(value);
    }
    return bound || FailText(procedure.GetErrorText());
}

bool DbStatementC::OpenResult() {
    // The outputs were already bound in Execute, so there is a result when at least one exists.
    if (isProcedure_) return Outputs().Count() > 0;
    if (odbcStatement_ == nullptr) return false;
    odbcCursor_ = odbcStatement_->GetResultSet();
    if (odbcCursor_ == nullptr) return false;
    if (!odbcCursor_->IsValid() || odbcCursor_->IsEmpty()) return FailText(odbcCursor_->GetErrorText());
    return BindOutputColumns();
}

bool DbStatementC::BindOutputColumns() {
    DbValueArrayC& outputs = Outputs();
    for (int column = 1; column <= outputs.Capacity(); ++column) {
        // The position is the column number here: outputs at 1 and 3 bind columns 1 and 3 and
        // leave column 2 unbound.
        DbValueC* value = outputs.Get(column);
        if (value != nullptr && !BindOutputColumn(column, *value)) return false;
    }
    return true;
}

// The value's indicator is the buffer size when bound and the length or
// SQL NULL after each fetch.
bool DbStatementC::BindOutputColumn(int column, DbValueC& value) {
    bool bound = false;
    switch (value.GetTypeCode()) {
        case DB_TYPE_STRING:
            // Texts and binaries have no fixed size to compare with, so only a missing buffer is
            // refused.
            if (value.GetData() == nullptr) return RefuseType(value);
            bound = odbcCursor_->BindString(column, static_cast<char*>(value.GetData()), value.GetIndicatorPtr());
            break;
        case DB_TYPE_TIMESTAMP: {
            auto* timestamp = Buffer<ODBCTimestampC>(value);
            if (timestamp == nullptr) return RefuseType(value);
            bound = odbcCursor_->BindTimestamp(column, timestamp, value.GetIndicatorPtr());
            break;
        }
        case DB_TYPE_LONG: {
            auto* number = Buffer<int32_t>(value);
            if (number == nullptr) return RefuseType(value);
            bound = odbcCursor_->BindLong(column, number, value.GetIndicatorPtr());
            break;
        }
        case DB_TYPE_BINARY:
            if (value.GetData() == nullptr) return RefuseType(value);
            bound = odbcCursor_->BindBinary(column, value.GetData(), value.GetIndicatorPtr());
            break;
        default: return RefuseType(value);
    }
    return bound || FailText(odbcCursor_->GetErrorText());
}

bool DbStatementC::Fetch() {
    if (isProcedure_) {
        // True once after each Execute, then false.
        bool pending = rowPending_;
        rowPending_ = false;
        return pending;
    }
    if (odbcCursor_ == nullptr) return false;
    if (odbcCursor_->Fetch()) return ReadCutTexts();
    // Code 0 means the rows have ended. Resetting errorCode_ lets the caller tell this from a
    // failed fetch, which sets DB_STMT_FETCH.
    if (odbcCursor_->GetErrorCode() == 0) {
        errorCode_ = DB_STMT_OK;
        return false;
    }
    return Fail(DB_STMT_FETCH, odbcCursor_->GetErrorText());
}

// A text longer than its buffer is read again, whole: its buffer holds the
// start only. A driver that reads no bound column apart leaves the start.
bool DbStatementC::ReadCutTexts() {
    if (!odbcConnection_->GetsDataOfBoundColumns()) return true;
    DbValueArrayC& outputs = Outputs();
    for (int column = 1; column <= outputs.Capacity(); ++column) {
        DbValueC* value = outputs.Get(column);
        // Only texts are completed; a binary keeps what fitted its buffer.
        if (value == nullptr || value->GetTypeCode() != DB_TYPE_STRING || value->GetData() == nullptr) continue;
        std::string whole;
        if (!odbcCursor_->GetCutText(column, value->GetIndicator(), value->GetSize(), true, whole))
            return Fail(DB_STMT_FETCH, odbcCursor_->GetErrorText());
        // Runs for each text column on each row, so that the whole text belongs to the current
        // row.
        value->SetWholeText(std::move(whole));
    }
    return true;
}

bool DbStatementC::EndTransaction(bool commit) {
    if (!ConnectionValid()) return false;
    bool on = false;
    if (!odbcConnection_->GetAutoCommit(&on)) return Fail(DB_STMT_GET_AUTOCOMMIT, odbcConnection_->GetErrorText());
    // In autocommit mode there is nothing left to commit, so commit succeeds at once, while a
    // rollback is no longer possible and fails.
    if (on) return commit || Fail(DB_STMT_ROLLBACK_IN_AUTOCOMMIT, odbcConnection_->GetErrorText());
    if (!commit) return odbcConnection_->Rollback() || Fail(DB_STMT_ROLLBACK, odbcConnection_->GetErrorText());
    // Without the flag the call returns true but commits nothing, and the transaction stays open
    // on the connection.
    if ((txFlags_ & kDbTxCommitAtClose) != 0 && !odbcConnection_->Commit())
        return Fail(DB_STMT_COMMIT, odbcConnection_->GetErrorText());
    return true;
}
