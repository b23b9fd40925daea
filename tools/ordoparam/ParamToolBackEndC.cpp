/*
 * Builds the parameter model of a run for one of three database types and loads it. The ODBC and
 * SQLite models take the connection settings directly. For the remote type, OpenRemote logs in
 * first, starts the database environment on that link and then ties the model to the environment.
 * Each layer rests on the one before, so the destructor takes them down in reverse.
 */
#include "ParamToolBackEndC.h"

#include <new>

#include "ExitCodes.h"
#include "ExportParameters.h"
#include "ParamToolConnectionC.h"
#include "ToolSettings.h"
#include "net/client/OapDBEnvironment.h"
#include "net/client/UniParamsDbOAP.h"
#include "params/UniParamsDbODBC.h"
#include "params/UniParamsDbSQLite.h"

// Defined here because the header only forward-declares two of the held types, and unique_ptr
// needs the full type to delete its object.
ParamToolBackEndC::ParamToolBackEndC() = default;

ParamToolBackEndC::~ParamToolBackEndC() {
    model_.reset();
    environment_.reset();
    connection_.reset();
}

bool ParamToolBackEndC::Open(const ParamToolOptionsC& options, int* exitCode) {
    *exitCode = EXIT_DB_ACCESS;
    if (options.dbType == DB_TYPE_OAP) {
        if (!OpenRemote(options)) {
            ErrorPrintf("Database access error\n");
            return false;
        }
    } else if (options.dbType == DB_TYPE_ODBC) {
        model_.reset(new (std::nothrow) UniParamsDbODBC);
    } else {
        model_.reset(new (std::nothrow) UniParamsDbSQLite);
    }
    // Also catches a failed allocation in OpenRemote, which returns true with a null model in that
    // case.
    if (model_ == nullptr || model_->LastError() != UERR_NONE) {
        ErrorPrintf("Database access error\n");
        return false;
    }
    // The remote model is left out because its address, user and password already went into the
    // login.
    if (options.dbType != DB_TYPE_OAP) model_->SetConnectionInfo(options.db, options.user, options.pass);
    if (!model_->Load(0)) {
        PrintReadError(*model_);
        *exitCode = EXIT_DB_READ;
        return false;
    }
    *exitCode = EXIT_OK;
    return true;
}

// The stack and the login, then the database service on the link with the
// same wait bound; each failure prints its layer's text.
bool ParamToolBackEndC::OpenRemote(const ParamToolOptionsC& options) {
    connection_ = std::make_unique<ParamToolConnectionC>(options.db, options.user, options.pass,
                                                         static_cast<uint8_t>(options.yss));
    uint32_t sessionWord1 = 0;
    uint32_t sessionWord2 = 0;
    if (!connection_->Connect(&sessionWord1, &sessionWord2)) {
        ErrorPrintf("%s\n", connection_->GetErrorText().CStr());
        return false;
    }
    environment_.reset(new (std::nothrow) OapDBEnvironment);
    if (environment_ == nullptr) return false;
    environment_->SetWaitTimeout(connection_->GetWaitTimeout());
    if (!environment_->Init(connection_->GetLink(), sessionWord1, sessionWord2, false)) {
        ErrorPrintf("%s\n", environment_->GetErrorText().CStr());
        return false;
    }
    auto* remote = new (std::nothrow) UniParamsDbOAP;
    // The model gets a bare pointer while environment_ keeps the ownership, so the model must go
    // first.
    if (remote != nullptr) remote->SetEnvironment(environment_.get());
    model_.reset(remote);
    return true;
}

std::unique_ptr<ParamToolBackEndC> OpenBackEnd(const ParamToolOptionsC& options, int* exitCode) {
    auto backEnd = std::make_unique<ParamToolBackEndC>();
    // Returning here destroys whatever layers had been built; the exit code is already set.
    if (!backEnd->Open(options, exitCode)) return nullptr;
    return backEnd;
}
