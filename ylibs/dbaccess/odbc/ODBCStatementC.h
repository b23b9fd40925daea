#pragma once

#include "dbaccess/odbc/ODBCCancelPointC.h"
#include "dbaccess/odbc/ODBCCursorC.h"
#include "dbaccess/odbc/ODBCErrorC.h"
#include "foundation/StringC.h"

#include <functional>
#include <memory>

class ODBCConnectionC;

// SQL text run directly on a connection; owns its driver handle and cursor.
class ODBCStatementC : public ODBCErrorC {
public:
    // Not valid, without a handle, when a cancel is still in flight on the
    // connection after a moment's wait.
    ODBCStatementC(const ODBCConnectionC& connection, const char* sql);
    ~ODBCStatementC() override;

    bool IsValid() const override;
    // An UPDATE or DELETE that touches no row succeeds. After success the
    // statement has a cursor (without columns when there is no result).
    // Another thread may cancel it through the connection's cancel point,
    // aimed at the query it runs under; an execution that ends while that
    // cancel is still in flight fails without a diagnostic, and the statement
    // is then only to be deleted.
    virtual bool Execute();
    virtual ODBCCursorC* GetResultSet() { return cursor_.get(); }
    const char* GetSql() const { return sql_.CStr(); }

protected:
    // What an execution call gives when it ended while its cancel was in
    // flight: no driver call may touch the handle until that cancel is back.
    static constexpr int kHeldByCancel = -2;  // SQL_INVALID_HANDLE: no diagnostic is read

    void CreateCursor();
    // Runs the execution call with the handle entered at the cancel point;
    // its return code, or kHeldByCancel.
    int RunCancellable(const std::function<int()>& call);
    // The last execution ended under a cancel in flight.
    bool HeldByCancel() const { return heldByCancel_; }
    // The text as the driver takes it (SQLCHAR*).
    unsigned char* SqlText() const { return reinterpret_cast<unsigned char*>(const_cast<char*>(sql_.CStr())); }

    StringC sql_;
    std::unique_ptr<ODBCCursorC> cursor_;
    std::shared_ptr<ODBCCancelPointC> cancelPoint_;  // the connection's

private:
    bool heldByCancel_ = false;
};

// Deletes the statement, if any, and sets the pointer to null.
void DeleteAndClear(ODBCStatementC*& statement);
