#pragma once

#include "foundation/StringC.h"

#include <cstdint>

// Status codes of a cursor step (texts by DbResultText).
enum DbResultStatusE : int32_t {
    DB_RESULT_OK = 0,
    DB_RESULT_INIT_ERROR = 1,
    DB_RESULT_SEND_ERROR = 3,
    DB_RESULT_RECEIVE_ERROR = 4,
    DB_RESULT_BIND_ERROR = 5,
    DB_RESULT_ALREADY_INITIALIZED = 6,
    DB_RESULT_INVALID_HANDLE = 7,
    DB_RESULT_NO_REQUEST = 8,
    DB_RESULT_NO_MORE_DATA = 9,
    DB_RESULT_CLOSE_ERROR = 10,
};

// Details of a result other than a statement's error code.
constexpr int32_t kDbDetailSqlError = 13;
constexpr int32_t kDbDetailNoObject = 14;

// How a cursor step went: status, the query it concerns (the action number
// 1..4, -1 for none), the statement's error code and the collected texts.
struct DbResultC {
    int32_t status = DB_RESULT_OK;
    int32_t handle = -1;
    int32_t detail = 0;
    StringC message;
};

// Text of status 0..17; "Unknown" for any other code.
const char* DbResultText(int32_t status);
