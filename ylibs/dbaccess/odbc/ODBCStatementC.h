#pragma once

#include "dbaccess/odbc/ODBCCancelPointC.h"
#include "dbaccess/odbc/ODBCCursorC.h"
#include "dbaccess/odbc/ODBCErrorC.h"
#include "foundation/StringC.h"

#include <memory>

class ODBCConnectionC;

// SQL text run directly on a connection; owns its driver handle and cursor.
class ODBCStatementC : public ODBCErrorC {
public:
    ODBCStatementC(const ODBCConnectionC& connection, const char* sql);
    ~ODBCStatementC() override;

    bool IsValid() const override;
    // An UPDATE or DELETE that touches no row succeeds. After success the
    // statement has a cursor (without columns when there is no result).
    // Another thread may cancel it through the connection (CancelRunning).
    virtual bool Execute();
    virtual ODBCCursorC* GetResultSet() { return cursor_.get(); }
    const char* GetSql() const { return sql_.CStr(); }

protected:
    void CreateCursor();
    // The text as the driver takes it (SQLCHAR*).
    unsigned char* SqlText() const { return reinterpret_cast<unsigned char*>(const_cast<char*>(sql_.CStr())); }

    StringC sql_;
    std::unique_ptr<ODBCCursorC> cursor_;
    ODBCCancelPointC& cancelPoint_;  // the connection's
};

// Deletes the statement, if any, and sets the pointer to null.
void DeleteAndClear(ODBCStatementC*& statement);
