/*
 * Holds the login and the ODBC environment that new connections are made from. Init has to come
 * first, since OpenConnection without an environment only records an error and returns null;
 * CloseConnection ends what OpenConnection returned.
 */
#include "dbaccess/serverdb/DbEnvironmentC.h"

#include "dbaccess/odbc/ODBCEnvironmentC.h"
#include "dbaccess/serverdb/DbConnectionC.h"

#include <new>

DbEnvironmentC::~DbEnvironmentC() { DropEnvironment(); }

void DbEnvironmentC::DropEnvironment() {
    if (ownsEnvironment_) delete odbcEnvironment_;
    odbcEnvironment_ = nullptr;
    ownsEnvironment_ = false;
}

bool DbEnvironmentC::Init(const char* dataSource, const char* user, const char* password, ODBCEnvironmentC* shared) {
    DropEnvironment();
    odbcEnvironment_ = shared != nullptr ? shared : new (std::nothrow) ODBCEnvironmentC();
    // Only an environment created here is marked as owned; DropEnvironment just forgets a shared
    // one.
    ownsEnvironment_ = shared == nullptr && odbcEnvironment_ != nullptr;
    dataSource_ = dataSource;
    user_ = user;
    password_ = password;
    return odbcEnvironment_ != nullptr;
}

DbConnectionC* DbEnvironmentC::OpenConnection() {
    auto* connection = new (std::nothrow)
        DbConnectionC(odbcEnvironment_, dataSource_.CStr(), user_.CStr(), password_.CStr());
    // When there is no memory for the connection, null is returned and the last error keeps its
    // earlier value.
    if (connection == nullptr || connection->IsInitialized()) return connection;
    lastErrorCode_ = connection->GetErrorCode();
    lastErrorText_ = connection->GetErrorText();
    delete connection;
    return nullptr;
}

void DbEnvironmentC::CloseConnection(DbConnectionC* connection) {
    if (connection == nullptr) return;
    connection->Close();
    delete connection;
}
