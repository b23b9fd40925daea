/*
 * Turns a result code into its name by using it as an index into a table.
 */
#include "params/UniParamsError.h"

const char* UniParamsErrorName(int code) {
    // The order must follow the enum values: code 7 gives names[7], "UERR_PARAM_DOES_NOT_EXIST".
    static const char* const names[] = {
        "UERR_NONE",
        "UERR_NOT_IMPLEMENTED",
        "UERR_DB_OPEN_ERROR",
        "UERR_DB_ERROR",
        "UERR_DB_GROUP_READ_ERROR",
        "UERR_DB_PARAM_READ_ERROR",
        "UERR_DB_SETS_READ_ERROR",
        "UERR_PARAM_DOES_NOT_EXIST",
        "UERR_DB_WRITE_ERROR",
        "UERR_INCOMPATIBLE_TYPES",
        "UERR_OUT_OF_RANGE",
        "UERR_SET_NOT_FOUND",
        "UERR_BAD_FORMAT",
        "UERR_CRYPT_ERROR",
    };
    if (code < 0 || code >= static_cast<int>(sizeof names / sizeof names[0])) return "UERR_UNKNOWN";
    return names[code];
}
