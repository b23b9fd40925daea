#include "dbaccess/serverdb/DbConnectionC.h"

#include "dbaccess/odbc/ODBCConnectionC.h"
#include "dbaccess/odbc/ODBCEnvironmentC.h"
#include "dbaccess/serverdb/DbStatementC.h"

#include <new>

namespace {

constexpr int32_t kNoEnvironment = -1;
constexpr const char* kNoEnvironmentText = "No ODBC environment";

}  // namespace

DbConnectionC::DbConnectionC(ODBCEnvironmentC* environment, const char* dataSource, const char* user,
                             const char* password)
    : odbcEnvironment_(environment), dataSource_(dataSource), user_(user), password_(password) {
    if (environment == nullptr) {
        errorCode_ = kNoEnvironment;
        errorText_ = kNoEnvironmentText;
    }
}

DbConnectionC::~DbConnectionC() { Close(); }

DbStatementC* DbConnectionC::CreateStatement(DbTxOptionsC options, int32_t objectCode, int32_t action,
                                             int32_t subQuery, int32_t reserved) {
    if (!IsInitialized()) return nullptr;
    return new (std::nothrow) DbStatementC(options, odbcConnection_, objectCode, action, subQuery, reserved);
}

bool DbConnectionC::Connect() {
    if (!IsInitialized()) return false;
    if (odbcConnection_ == nullptr) {
        odbcConnection_ = odbcEnvironment_->GetConnection(dataSource_.CStr(), user_.CStr(), password_.CStr());
        if (odbcConnection_ == nullptr) {
            errorCode_ = odbcEnvironment_->GetErrorCode();
            errorText_ = odbcEnvironment_->GetErrorText();
            return false;
        }
    }
    if (odbcConnection_->IsValid() && odbcConnection_->Connect()) return true;
    errorCode_ = odbcConnection_->GetErrorCode();
    errorText_ = odbcConnection_->GetErrorText();
    Disconnect();
    return false;
}

bool DbConnectionC::Disconnect() {
    if (odbcConnection_ == nullptr) return true;
    odbcConnection_->Disconnect();
    odbcEnvironment_->ReleaseConnection(odbcConnection_);
    odbcConnection_ = nullptr;
    return true;
}

void DbConnectionC::Close() {
    Disconnect();
    odbcEnvironment_ = nullptr;
}

bool DbConnectionC::TestConnection() { return odbcConnection_ != nullptr && odbcConnection_->TestConnection(); }

bool DbConnectionC::IsAlive() { return odbcConnection_ != nullptr && odbcConnection_->IsAlive(); }

bool DbConnectionC::CancelRunning() { return odbcConnection_ != nullptr && odbcConnection_->CancelRunning(); }

bool DbConnectionC::BeginTransaction() { return HasConnection() && odbcConnection_->AutoCommitOff(); }

bool DbConnectionC::Commit() { return HasConnection() && odbcConnection_->Commit(); }

bool DbConnectionC::Rollback() { return HasConnection() && odbcConnection_->Rollback(); }
