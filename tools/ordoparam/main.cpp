/*
 * Runs ordoparam from the command line to the exit code. Options are parsed and checked first,
 * then the heap is prepared, the name pattern compiled and the back end opened, and its model goes
 * to the function of the chosen mode. Each failed step ends the run with its own message or exit
 * code before the next one starts.
 */
#include <sys/stat.h>

#include <cstdio>
#include <memory>

#include "ExitCodes.h"
#include "ExportParameters.h"
#include "ImportParameters.h"
#include "ParamToolBackEndC.h"
#include "ParamToolOptionsC.h"
#include "ToolSettings.h"
#include "foundation/HugePageHeap.h"
#include "foundation/YRegex.h"

namespace {

// Case-sensitive, matching anywhere in a name unless anchored.
constexpr int kParameterRegexFlags = YREG_NOSUB | YREG_NOTEOL;

// Parse has printed the help text; the cause follows it.
int OptionError(const ParamToolOptionsC& options, int result, int argc, char** argv) {
    // The index is checked so that argv is not read past its last argument.
    if (result == OPTION_UNKNOWN && options.ArgIndex() < argc) {
        ErrorPrintf("Unknown option %s\n", argv[options.ArgIndex()]);
    } else if (result == OPTION_VALUE_TOO_LONG) {
        ErrorPrintf("ERROR: Value of option --%s is too long (more than %d characters).\n",
                    options.LastOptionName(), kOptionTextMax);
    }
    return EXIT_OPTION_ERROR;
}

// A file this large makes a model of tens of megabytes, about its own size,
// whose page faults cost more than huge pages do; a small one is done first.
constexpr off_t kLargeSQLiteFile = off_t{8} << 20;

void PrepareHeapForModel(const ParamToolOptionsC& options) {
    struct stat file;
    // For the other database types, db is not a file name. A file that cannot be examined or is
    // under 8 MiB (8388608 bytes) leaves the heap as it is.
    if (options.dbType != DB_TYPE_SQLITE || stat(options.db, &file) != 0 || file.st_size < kLargeSQLiteFile) return;
    UseOneHeap();
    PrepareHeapGrowth(static_cast<size_t>(file.st_size));
}

int RunMode(const ParamToolOptionsC& options, UniParamsDbC& model, YRegex& expression) {
    switch (options.mode) {
        case MODE_IMPORT:
            return ImportParameters(options, model, expression);
        case MODE_LIST:
            return ListParameters(options, model, expression);
        default:
            return ExportParameters(options, model, expression);
    }
}

}  // namespace

int main(int argc, char** argv) {
    ParamToolOptionsC options(argc, argv);
    options.RegisterOptions();
    const int result = options.Parse();
    // Without arguments (argc is 1) a failed parse is let through, and the checks below decide how
    // the run ends.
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
    // Has to come before the back end is opened, so that the heap is set up when the model is
    // allocated.
    PrepareHeapForModel(options);
    Settings().verbose = options.verbose != 0;

    YRegex expression;
    // Compiled before the database is opened, so a wrong pattern ends the run without touching it.
    if (expression.Init(StringC(options.parameter), kParameterRegexFlags).Code() != yr_Success) {
        ErrorPrintf("Wrong regular expression for parameter name\n");
        return EXIT_OPTION_ERROR;
    }

    int exitCode = EXIT_OK;
    // Owns the back end until main returns, which keeps the model valid throughout RunMode.
    const std::unique_ptr<ParamToolBackEndC> backEnd = OpenBackEnd(options, &exitCode);
    if (backEnd == nullptr) return exitCode;
    return RunMode(options, backEnd->Model(), expression);
}
