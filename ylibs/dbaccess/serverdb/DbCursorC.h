#pragma once

#include "dbaccess/serverdb/DbArrayC.h"
#include "dbaccess/serverdb/DbRequestBaseC.h"
#include "dbaccess/serverdb/DbRequestC.h"
#include "dbaccess/serverdb/DbResultC.h"
#include "dbaccess/serverdb/DbTxOptions.h"
#include "dbaccess/serverdb/DbValueArrayC.h"

#include <cstdint>
#include <memory>
#include <vector>

class DbConnectionC;
class DbStatementC;

// Runs requests for one object code on a connection. Each action has one
// query slot; the result's handle names the slot (the action number). Rows
// come back as records owned by the cursor until their query is closed.
// A subclass per object turns requests into values and rows into records.
class DbCursorC {
public:
    // The connection is not owned and must outlive the cursor's queries.
    DbCursorC(DbConnectionC* connection, int32_t objectCode);
    // Warns about every query left open, then deletes them.
    virtual ~DbCursorC();
    DbCursorC(const DbCursorC&) = delete;
    DbCursorC& operator=(const DbCursorC&) = delete;

    // Opens the request as the object's list query. Without options:
    // auto-commit off and commit at close. A failed query is closed again and
    // the result's handle is -1, except when only its result columns failed.
    DbResultC& ExecuteRequest(DbResultC& result, const DbRequestC& request, const DbTxOptionsC* options = nullptr,
                              bool countRows = true);
    // Rows of the query, counted when it was opened; 0 for an invalid handle.
    // Always true.
    bool GetRowCount(const DbResultC& result, int32_t* count) const;
    // The next row; false with status 9 after the last (detail 0) or on failure.
    bool NextRow(DbResultC& result, const DbRequestBaseC** row);
    // Ends the transaction (commit or rollback) and releases the query;
    // quiet leaves the result alone. False when the transaction did not end well.
    bool CloseQuery(DbResultC& result, bool commit, bool quiet = false);
    virtual bool IsConnected() const;

protected:
    using ValueList = std::vector<std::unique_ptr<DbValueC>>;

    virtual bool PrepareSql(const DbRequestC& request, int32_t action, DbResultC& result);
    // Values of a request for the query of the result's handle; false here.
    virtual bool BindGet(DbResultC& result, const DbRequestC& request);
    virtual bool BindGetList(DbResultC& result, const DbRequestC& request);
    virtual bool BindUpdate(DbResultC& result, const DbRequestC& request);
    virtual bool BindDelete(DbResultC& result, const DbRequestC& request);
    // Turns the current row into a record appended to the handle's rows.
    virtual bool ReadRow(const DbValueArrayC& outputs, int32_t handle, DbResultC& result) = 0;

    // Hands the values in order to the handle's statement; on a refusal the
    // statement's error goes into the message and the rest are deleted.
    bool SetValues(DbResultC& result, ValueList& values);
    // Keeps a copy of the request with the handle's query; null for an invalid handle.
    const DbRequestC* KeepRequest(const DbResultC& result, const DbRequestC& request);
    // Takes the record into the handle's rows.
    bool AppendRow(int32_t handle, DbRequestBaseC* row);

private:
    static constexpr int kSlotCount = 4;

    struct SlotC {
        std::unique_ptr<DbStatementC> statement;
        std::unique_ptr<DbRequestC> request;
        DbArrayC<DbRequestBaseC> rows;
        int32_t nextRow = 1;
        bool open = false;
    };

    DbResultC& RunRequest(DbResultC& result, const DbRequestC& request, int32_t action, DbTxOptionsC options);
    bool OpenQuery(DbResultC& result, int32_t action, DbTxOptionsC options, int32_t subQuery, int32_t reserved);
    bool BindRequest(DbResultC& result, const DbRequestC& request, int32_t action);
    bool RunStatement(DbResultC& result, DbStatementC& statement, const DbRequestC& request, int32_t action);
    void ReleaseQuery(int32_t handle);
    bool CheckHandle(DbResultC& result) const;
    SlotC* SlotOf(int32_t handle);
    const SlotC* SlotOf(int32_t handle) const;
    DbStatementC* StatementOf(int32_t handle) const;
    static void SetFailure(DbResultC& result, int32_t status, const DbStatementC& statement);
    static void AddStatementError(DbResultC& result, const DbStatementC& statement);

    bool countRows_ = true;
    DbConnectionC* connection_;
    SlotC slots_[kSlotCount];
    int32_t objectCode_;
};
