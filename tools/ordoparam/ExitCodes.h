/*
 * Numbers each outcome explicitly, so that reordering the names leaves the exit codes unchanged.
 */
#pragma once

// Exit codes of ordoparam.
enum ToolExitCode {
    EXIT_OK = 0,
    EXIT_NO_DATABASE = 1,
    EXIT_DB_ACCESS = 2,
    EXIT_DB_READ = 3,
    EXIT_FILE_OPEN = 4,
    EXIT_IMPORT_ERROR = 5,
    EXIT_TOO_MANY_VALUES = 6,
    EXIT_NO_VALUE = 7,
    EXIT_AUTO_FILE_CONFLICT = 8,
    EXIT_OPTION_ERROR = 9,
};
