/*
 * Turns a result code into its name by using the code as an index, so kNames must keep the order
 * of the ReportResult values.
 */
#include "foundation/ReportTypes.h"

#include <cstring>

const char* ReportErrorName(int code) {
    static const char* const kNames[] = {
        "ERROR_NO",           "COLUMN_NOT_STRING",    "COLUMN_NOT_NUMBER", "COLUMN_NOT_REAL",      "COLUMN_NOT_BOOL",
        "PARAM_IS_MANDATORY", "PARAM_TYPE_UNDEFINED", "NO_ROW_DEFINED",    "REPORT_INTERNAL_ERROR",
    };
    static char buffer[32];
    if (code >= 0 && code < static_cast<int>(sizeof kNames / sizeof kNames[0])) strcpy(buffer, kNames[code]);
    return buffer;
}
