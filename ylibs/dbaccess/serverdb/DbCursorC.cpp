/*
 * Runs a request through bind, prepare, begin, execute and open result, then delivers its rows one
 * by one until the query is closed. ExecuteRequest occupies the slot of its action, and the handle
 * it leaves in the result leads NextRow, GetRowCount and CloseQuery back to that slot. Subclass
 * hooks supply the values and turn fetched columns into records. A slot holds one query, so
 * CloseQuery has to come before the same action can run again on this cursor.
 */
#include "dbaccess/serverdb/DbCursorC.h"

#include "dbaccess/serverdb/DbConnectionC.h"
#include "dbaccess/serverdb/DbQueryCodes.h"
#include "dbaccess/serverdb/DbStatementC.h"
#include "foundation/Trace.h"

#include <cstdio>
#include <new>

DbCursorC::DbCursorC(DbConnectionC* connection, int32_t objectCode)
    : connection_(connection), objectCode_(objectCode) {}

DbCursorC::~DbCursorC() {
    // CloseQuery clears the open flag, so this finds only queries nobody closed; their statements
    // and rows are deleted with the slots after this body.
    for (int32_t action = DB_ACTION_UPDATE; action <= DB_ACTION_GETLIST; ++action) {
        if (!SlotOf(action)->open) continue;
        const char* format = "Warning: %s query of %s was not closed\n";
        DebugPrintLevelMask(0, TRACE_MASK_DEFAULT, format, ActionName(action), ObjectName(objectCode_));
        fprintf(stderr, format, ActionName(action), ObjectName(objectCode_));
    }
}

bool DbCursorC::IsConnected() const { return connection_ != nullptr && connection_->IsInitialized(); }

DbResultC& DbCursorC::ExecuteRequest(DbResultC& result, const DbRequestC& request, const DbTxOptionsC* options,
                                     bool countRows) {
    // The old result is wiped, handle included, so a query still open under it has to be closed
    // before the result is reused.
    result = DbResultC();
    countRows_ = countRows;
    return RunRequest(result, request, DB_ACTION_GETLIST, options != nullptr ? *options : kDbDefaultTxOptions);
}

DbResultC& DbCursorC::RunRequest(DbResultC& result, const DbRequestC& request, int32_t action,
                                 DbTxOptionsC options) {
    // Key -1 is passed on as 0, while a key of 7 stays 7.
    int32_t reserved = request.GetKey() == -1 ? 0 : request.GetKey();
    if (!OpenQuery(result, action, options, request.GetSubQuery(), reserved)) return result;
    if (!RunStatement(result, *StatementOf(result.handle), request, action)) {
        // The quiet rollback keeps the status and message of the real failure. The handle is
        // cleared only afterwards because CloseQuery finds the slot through it.
        CloseQuery(result, false, true);
        result.handle = -1;
    }
    return result;
}

// False only when the query had to be closed again; a failed OpenResult
// leaves it open with the handle.
bool DbCursorC::RunStatement(DbResultC& result, DbStatementC& statement, const DbRequestC& request,
                             int32_t action) {
    if (!BindRequest(result, request, action)) {
        result.status = DB_RESULT_BIND_ERROR;
        result.detail = kDbDetailNoObject;
        return false;
    }
    // No status is set here, so an override of PrepareSql that returns false has to describe the
    // failure in the result itself.
    if (!PrepareSql(request, action, result)) return false;
    if (!statement.Begin()) {
        SetFailure(result, DB_RESULT_INIT_ERROR, statement);
        return false;
    }
    if (!statement.Execute(countRows_)) {
        SetFailure(result, DB_RESULT_SEND_ERROR, statement);
        return false;
    }
    // The statement has already executed, so the failure is recorded but the transaction stays
    // open for the caller to commit or roll back.
    if (!statement.OpenResult()) SetFailure(result, DB_RESULT_RECEIVE_ERROR, statement);
    return true;
}

// An occupied slot is left as it is; no statement leaves every slot as it is.
bool DbCursorC::OpenQuery(DbResultC& result, int32_t action, DbTxOptionsC options, int32_t subQuery,
                          int32_t reserved) {
    // With the handle at -1, a refused request cannot be used to read or close the query that
    // already occupies the slot.
    result.handle = -1;
    SlotC* slot = SlotOf(action);
    if (slot == nullptr || slot->statement) {
        result.status = slot == nullptr ? DB_RESULT_BIND_ERROR : DB_RESULT_ALREADY_INITIALIZED;
        result.detail = kDbDetailNoObject;
        return false;
    }
    DbStatementC* statement =
        IsConnected() ? connection_->CreateStatement(options, objectCode_, action, subQuery, reserved) : nullptr;
    if (statement == nullptr) {
        result.status = DB_RESULT_INIT_ERROR;
        if (connection_ != nullptr) result.message += connection_->GetErrorText();
        return false;
    }
    slot->statement.reset(statement);
    slot->open = true;
    slot->nextRow = 1;
    slot->rows.Clear();
    result.handle = action;
    return true;
}

// The base hooks return false, so an action the subclass does not override ends as a bind error.
bool DbCursorC::BindRequest(DbResultC& result, const DbRequestC& request, int32_t action) {
    switch (action) {
        case DB_ACTION_GET: return BindGet(result, request);
        case DB_ACTION_GETLIST: return BindGetList(result, request);
        case DB_ACTION_UPDATE: return BindUpdate(result, request);
        case DB_ACTION_DELETE: return BindDelete(result, request);
        default: return false;
    }
}

bool DbCursorC::PrepareSql(const DbRequestC&, int32_t, DbResultC& result) {
    DbStatementC* statement = StatementOf(result.handle);
    if (statement == nullptr) return false;
    statement->PrepareSql(nullptr);
    return true;
}

bool DbCursorC::BindGet(DbResultC&, const DbRequestC&) { return false; }

bool DbCursorC::BindGetList(DbResultC&, const DbRequestC&) { return false; }

bool DbCursorC::BindUpdate(DbResultC&, const DbRequestC&) { return false; }

bool DbCursorC::BindDelete(DbResultC&, const DbRequestC&) { return false; }

bool DbCursorC::GetRowCount(const DbResultC& result, int32_t* count) const {
    DbStatementC* statement = StatementOf(result.handle);
    *count = statement != nullptr ? statement->GetRowCount() : 0;
    return true;
}

bool DbCursorC::NextRow(DbResultC& result, const DbRequestBaseC** row) {
    *row = nullptr;
    if (!CheckHandle(result)) return false;
    SlotC& slot = *SlotOf(result.handle);
    DbStatementC& statement = *slot.statement;
    // The end of the rows and a failed fetch share this status; the detail, taken from the
    // statement's error code, tells them apart.
    if (!statement.Fetch()) {
        SetFailure(result, DB_RESULT_NO_MORE_DATA, statement);
        return false;
    }
    ReadRow(statement.GetOutputs(), result.handle, result);
    // ReadRow's return value is not used; a row counts as read when the list has grown. After two
    // rows nextRow is 3, so a third record makes Count 3 and is returned, while a Count still at 2
    // ends the reading.
    if (slot.nextRow <= slot.rows.Count()) {
        *row = slot.rows.Get(slot.nextRow++);
        return true;
    }
    result.status = DB_RESULT_NO_MORE_DATA;
    bool query = result.handle == DB_ACTION_GET || result.handle == DB_ACTION_GETLIST;
    result.detail = query ? statement.GetErrorCode() : kDbDetailSqlError;
    return false;
}

// The slot is released even when the transaction fails to end, so a close cannot be repeated:
// while the slot is empty, a second call reports DB_RESULT_NO_REQUEST.
bool DbCursorC::CloseQuery(DbResultC& result, bool commit, bool quiet) {
    if (!CheckHandle(result)) return false;
    SlotC& slot = *SlotOf(result.handle);
    slot.open = false;
    bool ended = slot.statement->EndTransaction(commit);
    // The error has to be read before ReleaseQuery deletes the statement.
    if (!ended && !quiet) SetFailure(result, DB_RESULT_CLOSE_ERROR, *slot.statement);
    ReleaseQuery(result.handle);
    return ended;
}

void DbCursorC::ReleaseQuery(int32_t handle) {
    SlotC* slot = SlotOf(handle);
    if (slot == nullptr) return;
    slot->statement.reset();
    slot->request.reset();
    slot->rows.Clear();
    slot->open = false;
    slot->nextRow = 1;
}

bool DbCursorC::CheckHandle(DbResultC& result) const {
    int32_t status = DB_RESULT_OK;
    if (SlotOf(result.handle) == nullptr)
        status = DB_RESULT_INVALID_HANDLE;
    else if (StatementOf(result.handle) == nullptr)
        status = DB_RESULT_NO_REQUEST;
    if (status == DB_RESULT_OK) return true;
    result.status = status;
    result.detail = kDbDetailNoObject;
    return false;
}

DbCursorC::SlotC* DbCursorC::SlotOf(int32_t handle) {
    // Handles count from 1 and slots from 0, so handle 2 means slots_[1]; a handle outside the
    // action range, such as -1, has no slot.
    return handle >= DB_ACTION_UPDATE && handle <= DB_ACTION_GETLIST ? &slots_[handle - 1] : nullptr;
}

const DbCursorC::SlotC* DbCursorC::SlotOf(int32_t handle) const {
    return handle >= DB_ACTION_UPDATE && handle <= DB_ACTION_GETLIST ? &slots_[handle - 1] : nullptr;
}

DbStatementC* DbCursorC::StatementOf(int32_t handle) const {
    const SlotC* slot = SlotOf(handle);
    return slot != nullptr ? slot->statement.get() : nullptr;
}

bool DbCursorC::SetValues(DbResultC& result, ValueList& values) {
    DbStatementC* statement = StatementOf(result.handle);
    if (statement == nullptr) return false;
    for (std::unique_ptr<DbValueC>& value : values) {
        // The statement owns a value only once AddValue returns true, so release comes after it.
        // If the third of 14 values is refused, the statement keeps two and the caller's list
        // still deletes the other twelve.
        if (!statement->AddValue(value.get())) {
            AddStatementError(result, *statement);
            return false;
        }
        value.release();
    }
    return true;
}

const DbRequestC* DbCursorC::KeepRequest(const DbResultC& result, const DbRequestC& request) {
    SlotC* slot = SlotOf(result.handle);
    if (slot == nullptr) return nullptr;
    // Null also comes back when there is no memory for the copy, so callers have to check it even
    // with a good handle.
    slot->request.reset(new (std::nothrow) DbRequestC(request));
    return slot->request.get();
}

bool DbCursorC::AppendRow(int32_t handle, DbRequestBaseC* row) {
    SlotC* slot = SlotOf(handle);
    // Add takes the record only on success, so a refused one is deleted here and the caller gives
    // it up either way.
    if (slot != nullptr && slot->rows.Add(row)) return true;
    delete row;
    return false;
}

void DbCursorC::SetFailure(DbResultC& result, int32_t status, const DbStatementC& statement) {
    result.status = status;
    result.detail = statement.GetErrorCode();
    AddStatementError(result, statement);
}

void DbCursorC::AddStatementError(DbResultC& result, const DbStatementC& statement) {
    result.message += statement.ErrorText(1);
    result.message += "\n";
    result.message += statement.GetErrorText().Length() > 0 ? statement.GetErrorText().CStr() : "UNKNOWN";
    result.message += "\n";
}
