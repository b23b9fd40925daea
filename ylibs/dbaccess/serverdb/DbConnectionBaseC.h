#pragma once

#include "dbaccess/serverdb/DbTxOptions.h"
#include "foundation/StringC.h"

#include <cstdint>

class DbStatementC;

// A connection of the server-database layer with the code and text of its
// last failure.
class DbConnectionBaseC {
public:
    DbConnectionBaseC() = default;
    virtual ~DbConnectionBaseC();
    DbConnectionBaseC(const DbConnectionBaseC&) = delete;
    DbConnectionBaseC& operator=(const DbConnectionBaseC&) = delete;

    // A new statement owned by the caller, or null.
    virtual DbStatementC* CreateStatement(DbTxOptionsC options, int32_t objectCode, int32_t action, int32_t subQuery,
                                          int32_t reserved) = 0;
    // Deletes a statement; null does nothing.
    virtual void DeleteStatement(DbStatementC* statement);
    virtual bool Connect() = 0;
    virtual bool Disconnect() = 0;
    virtual bool IsInitialized() const = 0;
    virtual bool TestConnection() = 0;
    virtual bool BeginTransaction() = 0;
    virtual bool Commit() = 0;
    virtual bool Rollback() = 0;

    int32_t GetErrorCode() const { return errorCode_; }
    const char* GetErrorText() const { return errorText_.CStr(); }

protected:
    int32_t errorCode_ = 0;
    StringC errorText_;
};
