/*
 * Borrows one connection from an ODBC environment's pool while a server connection is in use, and
 * keeps the code and text of a failed attempt. Connect takes the pool connection; CreateStatement,
 * the transaction calls and CancelPoint work through it until Disconnect gives it back.
 * SetConnectLimits acts only on a later Connect. Close also forgets the environment, so the object
 * cannot connect again afterwards.
 */
#include "dbaccess/serverdb/DbConnectionC.h"

#include "dbaccess/odbc/ODBCConnectionC.h"
#include "dbaccess/odbc/ODBCEnvironmentC.h"
#include "dbaccess/serverdb/DbStatementC.h"
#include "foundation/PollWait.h"

#include <new>

namespace {

constexpr int32_t kNoEnvironment = -1;
constexpr const char* kNoEnvironmentText = "No ODBC environment";
constexpr const char* kPoolFullText = "No connection of the pool came free";

}  // namespace

DbConnectionC::DbConnectionC(ODBCEnvironmentC* environment, const char* dataSource, const char* user,
                             const char* password)
    : odbcEnvironment_(environment),
      dataSource_(dataSource),
      user_(user),
      password_(password),
      poolWaitMs_(INFINITE) {
    // The object still exists without an environment but stays uninitialized;
    // DbEnvironmentC::OpenConnection picks up the error set here.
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
    // A pool connection already held is used again, so a repeated Connect does not take a second
    // one from the pool.
    if (odbcConnection_ == nullptr) {
        bool timedOut = false;
        odbcConnection_ = odbcEnvironment_->GetConnection(dataSource_.CStr(), user_.CStr(), password_.CStr(),
                                                          poolWaitMs_, &timedOut);
        if (odbcConnection_ == nullptr) {
            // Only a time-out is reported as a full pool; another failure keeps the environment's
            // own code and text.
            errorCode_ = timedOut ? DB_CONN_POOL_FULL : odbcEnvironment_->GetErrorCode();
            errorText_ = timedOut ? kPoolFullText : odbcEnvironment_->GetErrorText();
            return false;
        }
    }
    // A driver that takes no login time-out still connects; the caller's own bound is left.
    if (loginTimeoutSeconds_ > 0 && odbcConnection_->IsValid()) odbcConnection_->SetLoginTimeout(loginTimeoutSeconds_);
    if (odbcConnection_->IsValid() && odbcConnection_->Connect()) return true;
    // The error is copied before Disconnect, which gives the connection back and clears the
    // pointer.
    errorCode_ = odbcConnection_->GetErrorCode();
    errorText_ = odbcConnection_->GetErrorText();
    Disconnect();
    return false;
}

bool DbConnectionC::Disconnect() {
    if (odbcConnection_ == nullptr) return true;
    // The driver connection ends before the pool gets it back, since another user may take it from
    // then on.
    odbcConnection_->Disconnect();
    odbcEnvironment_->ReleaseConnection(odbcConnection_);
    odbcConnection_ = nullptr;
    return true;
}

void DbConnectionC::Close() {
    // Disconnect still needs the environment to release into, so that pointer is cleared
    // afterwards.
    Disconnect();
    odbcEnvironment_ = nullptr;
}

bool DbConnectionC::TestConnection() { return odbcConnection_ != nullptr && odbcConnection_->TestConnection(); }

bool DbConnectionC::IsAlive() { return odbcConnection_ != nullptr && odbcConnection_->IsAlive(); }

void DbConnectionC::SetConnectLimits(int poolWaitMs, int loginTimeoutSeconds) {
    poolWaitMs_ = poolWaitMs;
    loginTimeoutSeconds_ = loginTimeoutSeconds;
}

std::shared_ptr<ODBCCancelPointC> DbConnectionC::CancelPoint() const {
    return odbcConnection_ != nullptr ? odbcConnection_->CancelPoint() : nullptr;
}

bool DbConnectionC::BeginTransaction() { return HasConnection() && odbcConnection_->AutoCommitOff(); }

bool DbConnectionC::Commit() { return HasConnection() && odbcConnection_->Commit(); }

bool DbConnectionC::Rollback() { return HasConnection() && odbcConnection_->Rollback(); }
