#pragma once

// Result codes of the parameter library; a model keeps the last one it set.
enum UniParamsErrorE {
    UERR_NONE = 0,
    UERR_NOT_IMPLEMENTED = 1,
    UERR_DB_OPEN_ERROR = 2,
    UERR_DB_ERROR = 3,
    UERR_DB_GROUP_READ_ERROR = 4,
    UERR_DB_PARAM_READ_ERROR = 5,
    UERR_DB_SETS_READ_ERROR = 6,
    UERR_PARAM_DOES_NOT_EXIST = 7,
    UERR_DB_WRITE_ERROR = 8,
    UERR_INCOMPATIBLE_TYPES = 9,
    UERR_OUT_OF_RANGE = 10,
    UERR_SET_NOT_FOUND = 11,
    UERR_BAD_FORMAT = 12,
    UERR_CRYPT_ERROR = 13,
};

// Name of a UERR_ code; "UERR_UNKNOWN" outside 0..13.
const char* UniParamsErrorName(int code);
