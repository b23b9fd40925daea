#pragma once

// Value types of report columns and cells.
enum ReportValueType {
    REPORT_TYPE_NONE = 0,
    REPORT_NUMBER = 1,
    REPORT_STRING = 2,
    REPORT_REAL = 3,
    REPORT_BOOL = 4,
};

// Results of the report table operations.
enum ReportResult {
    ERROR_NO = 0,
    COLUMN_NOT_STRING = 1,
    COLUMN_NOT_NUMBER = 2,
    COLUMN_NOT_REAL = 3,
    COLUMN_NOT_BOOL = 4,
    PARAM_IS_MANDATORY = 5,
    PARAM_TYPE_UNDEFINED = 6,
    NO_ROW_DEFINED = 7,
    REPORT_INTERNAL_ERROR = 8,
};

// The name of a result code ("ERROR_NO" ...), kept in one static buffer until
// the next call; an unknown code leaves the buffer as it is ("" at first).
const char* ReportErrorName(int code);

// Column alignment: left, anything else is right aligned.
constexpr int REPORT_ALIGN_LEFT = 1;
constexpr int REPORT_ALIGN_RIGHT = 2;
