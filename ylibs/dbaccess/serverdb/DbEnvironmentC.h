#pragma once

#include "foundation/StringC.h"

#include <cstdint>

class DbConnectionC;
class ODBCEnvironmentC;

// Access point to one data source: its login and the ODBC environment every
// connection to it comes from.
class DbEnvironmentC {
public:
    DbEnvironmentC() = default;
    // Deletes the ODBC environment only when Init created it.
    virtual ~DbEnvironmentC();
    DbEnvironmentC(const DbEnvironmentC&) = delete;
    DbEnvironmentC& operator=(const DbEnvironmentC&) = delete;

    // Uses the shared environment, or creates one of its own when null is
    // given. False only when there is no environment object afterwards.
    // Connections opened before a second Init must be closed first.
    bool Init(const char* dataSource, const char* user, const char* password, ODBCEnvironmentC* shared);
    // A new connection for the stored login, not yet connected; null (with
    // the connection's code and text kept here) when it cannot be bound.
    DbConnectionC* OpenConnection();
    // Closes and deletes the connection; null does nothing.
    void CloseConnection(DbConnectionC* connection);

    int32_t GetLastErrorCode() const { return lastErrorCode_; }
    const char* GetLastErrorText() const { return lastErrorText_.CStr(); }

private:
    void DropEnvironment();

    ODBCEnvironmentC* odbcEnvironment_ = nullptr;
    StringC dataSource_;
    StringC user_;
    StringC password_;
    StringC lastErrorText_;
    int32_t lastErrorCode_ = 0;
    bool ownsEnvironment_ = false;
};
