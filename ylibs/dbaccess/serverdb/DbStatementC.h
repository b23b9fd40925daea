#pragma once

#include "dbaccess/serverdb/DbStatementBaseC.h"
#include "dbaccess/serverdb/DbTxOptions.h"

#include <cstdint>

class ODBCConnectionC;
class ODBCCursorC;
class ODBCPreparedStatementC;
class ODBCProcedureC;

// Error codes of a statement; the detail is in its error text.
enum DbStatementErrorE : int32_t {
    DB_STMT_OK = 0,
    DB_STMT_UNUSABLE = 1,
    DB_STMT_SET_AUTOCOMMIT = 2,
    DB_STMT_GET_AUTOCOMMIT = 3,
    DB_STMT_ROLLBACK_IN_AUTOCOMMIT = 4,
    DB_STMT_COMMIT = 5,
    DB_STMT_ROLLBACK = 6,
    DB_STMT_BAD_VALUE_TYPE = 7,
    DB_STMT_EXECUTE = 8,
    DB_STMT_FETCH = 12,
};

// A statement run on an ODBC connection: actions 1 and 2 call a stored
// procedure, 3 and 4 run a prepared query whose text comes from the query
// objects. Values are bound at markers; caller texts never enter the SQL.
class DbStatementC : public DbStatementBaseC {
public:
    DbStatementC(DbTxOptionsC options, ODBCConnectionC* connection, int32_t objectCode, int32_t action,
                 int32_t subQuery, int32_t reserved);
    // Releases the ODBC statement through the connection.
    ~DbStatementC() override;

    int32_t GetErrorCode() const override { return errorCode_; }
    // Builds the text from object, action, sub-query and inputs; the argument is not used.
    void PrepareSql(const char* ignored) override;
    // Switches auto-commit as the options ask.
    bool Begin() override;
    // Counts the rows when asked (queries), then prepares, binds and runs.
    bool Execute(bool countRows) override;
    // Binds the outputs to the result columns (queries); procedures need outputs.
    bool OpenResult() override;
    // A procedure has one row (its outputs); a query fetches the next row,
    // with the whole of each text that its output buffer cut where the
    // driver reads the rest of a bound column, else its buffer's start.
    bool Fetch() override;
    // Commit (when the options ask for it) or rollback. False when reading
    // auto-commit, the rollback or the commit failed, or a rollback was asked
    // under auto-commit; the code and the connection's text are kept.
    bool EndTransaction(bool commit) override;

private:
    bool ConnectionValid() const;
    bool Fail(int32_t code, const char* text);
    bool FailText(const char* text);
    bool CountRows(bool countRows);
    bool RunCount(ODBCPreparedStatementC* counter);
    bool CreateOdbcStatement();
    bool BindQueryInputs(ODBCPreparedStatementC& statement);
    bool BindProcedureParams(ODBCProcedureC& procedure);
    bool BindProcedureValue(ODBCProcedureC& procedure, int marker, DbValueC& value);
    bool BindOutputColumns();
    bool BindOutputColumn(int column, DbValueC& value);
    bool ReadCutTexts();
    bool RefuseType(const DbValueC& value);

    int32_t errorCode_;
    ODBCConnectionC* odbcConnection_;
    ODBCPreparedStatementC* odbcStatement_ = nullptr;
    ODBCCursorC* odbcCursor_ = nullptr;
    bool isProcedure_;
    bool rowPending_ = false;
    int32_t txFlags_;
    int32_t autoCommit_;
};

// "select count(*) " followed by the part of sql from its word FROM up to its
// first word ORDER after that (to the end without one), in sql's own letter
// case; only "select count(*) " when FROM is missing or opens the text.
StringC DbCountSql(const char* sql);
