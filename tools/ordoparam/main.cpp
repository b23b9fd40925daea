#include <cstdio>
#include <memory>
#include <new>

#include "ExitCodes.h"
#include "ExportParameters.h"
#include "ImportParameters.h"
#include "ParamToolConnectionC.h"
#include "ParamToolOptionsC.h"
#include "ToolSettings.h"
#include "foundation/YRegex.h"
#include "net/client/OapDBEnvironment.h"
#include "net/client/UniParamsDbOAP.h"
#include "params/UniParamsDbODBC.h"
#include "params/UniParamsDbSQLite.h"

namespace {

// Case-sensitive, matching anywhere in a name unless anchored.
constexpr int kParameterRegexFlags = YREG_NOSUB | YREG_NOTEOL;

// Parse has printed the help text; the cause follows it.
int OptionError(const ParamToolOptionsC& options, int result, int argc, char** argv) {
    if (result == OPTION_UNKNOWN && options.ArgIndex() < argc) {
        ErrorPrintf("Unknown option %s\n", argv[options.ArgIndex()]);
    } else if (result == OPTION_VALUE_TOO_LONG) {
        ErrorPrintf("ERROR: Value of option --%s is too long (more than %d characters).\n", options.LastOptionName(),
               kOptionTextMax);
    }
    return EXIT_OPTION_ERROR;
}

// The back end of --db-type; null when it cannot be made.
std::unique_ptr<UniParamsDbC> MakeBackEnd(int dbType) {
    if (dbType == DB_TYPE_SQLITE) return std::unique_ptr<UniParamsDbC>(new (std::nothrow) UniParamsDbSQLite);
    if (dbType == DB_TYPE_ODBC) return std::unique_ptr<UniParamsDbC>(new (std::nothrow) UniParamsDbODBC);
    return std::unique_ptr<UniParamsDbC>(new (std::nothrow) UniParamsDbOAP);
}

// oap: builds the protocol stack and logs in; on failure prints the holder's error text.
bool ConnectRemote(const ParamToolOptionsC& options, std::unique_ptr<ParamToolConnectionC>& connection,
                   uint32_t* sessionWord1, uint32_t* sessionWord2) {
    connection = std::make_unique<ParamToolConnectionC>(options.db, options.user, options.pass,
                                                         static_cast<uint8_t>(options.yss));
    if (connection->Connect(sessionWord1, sessionWord2)) return true;
    ErrorPrintf("%s\n", connection->GetErrorText().CStr());
    return false;
}

// oap: opens the database service on the holder's link, with the holder's
// wait bound; on failure prints the environment's error text.
std::unique_ptr<OapDBEnvironment> OpenDatabaseService(const ParamToolConnectionC& connection, uint32_t sessionWord1,
                                                      uint32_t sessionWord2) {
    std::unique_ptr<OapDBEnvironment> environment(new (std::nothrow) OapDBEnvironment);
    if (environment == nullptr) return nullptr;
    environment->SetWaitTimeout(connection.GetWaitTimeout());
    if (environment->Init(connection.GetLink(), sessionWord1, sessionWord2, false)) return environment;
    ErrorPrintf("%s\n", environment->GetErrorText().CStr());
    return nullptr;
}

int RunMode(ParamToolOptionsC& options, UniParamsDbC& model, YRegex& expression) {
    const bool forceHidden = options.forceHidden != 0;
    switch (options.mode) {
        case MODE_IMPORT:
            return ImportParameters(options.autoFile != 0, options.autoPath, options.file, model, options.set,
                                    expression, options.createSets != 0, options.ignoreErrors != 0, forceHidden);
        case MODE_LIST:
            return ListParameters(options.file, model, options.set, expression, forceHidden);
        default:
            return ExportParameters(options.autoFile != 0, options.autoPath, options.file, model, expression,
                                    forceHidden);
    }
}

}  // namespace

int main(int argc, char** argv) {
    ParamToolOptionsC options(argc, argv);
    options.RegisterOptions();
    const int result = options.Parse();
    if (result != OPTION_OK && argc > 1) return OptionError(options, result, argc, argv);
    if (options.HelpRequested()) return EXIT_OK;
    if (options.version) {
        printf("%s\n", ParamToolOptionsC::VersionText());
        return EXIT_OK;
    }
    if (options.autoFile && options.file[0] != '\0') {
        ErrorPrintf("--auto-file and --file options cannot be used together.\n");
        return EXIT_AUTO_FILE_CONFLICT;
    }
    if (options.db[0] == '\0') {
        ErrorPrintf("Missing database specification.\n");
        return EXIT_NO_DATABASE;
    }
    Settings().verbose = options.verbose != 0;
    Settings().expand = options.expand != 0;

    YRegex expression;
    if (expression.Init(StringC(options.parameter), kParameterRegexFlags).Code() != yr_Success) {
        ErrorPrintf("Wrong regular expression for parameter name\n");
        return EXIT_OPTION_ERROR;
    }

    // The holder outlives the environment, and the environment the back end.
    const bool remote = options.dbType == DB_TYPE_OAP;
    std::unique_ptr<ParamToolConnectionC> connection;
    std::unique_ptr<OapDBEnvironment> environment;
    uint32_t sessionWord1 = 0;
    uint32_t sessionWord2 = 0;
    if (remote && !ConnectRemote(options, connection, &sessionWord1, &sessionWord2)) {
        ErrorPrintf("Database access error\n");
        return EXIT_DB_ACCESS;
    }
    if (remote) environment = OpenDatabaseService(*connection, sessionWord1, sessionWord2);
    std::unique_ptr<UniParamsDbC> model = MakeBackEnd(options.dbType);
    if ((remote && environment == nullptr) || model == nullptr || model->LastError() != UERR_NONE) {
        ErrorPrintf("Database access error\n");
        return EXIT_DB_ACCESS;
    }
    if (remote) {
        static_cast<UniParamsDbOAP&>(*model).SetEnvironment(environment.get());
    } else {
        model->SetConnectionInfo(options.db, options.user, options.pass);
    }
    if (!model->Load(0)) {
        PrintReadError(*model);
        return EXIT_DB_READ;
    }
    return RunMode(options, *model, expression);
}
