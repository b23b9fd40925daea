#pragma once

#include <cstdint>

// Actions of the server-database layer: 1 and 2 call stored procedures,
// 3 and 4 run prepared queries.
enum DbActionE : int32_t {
    DB_ACTION_UPDATE = 1,
    DB_ACTION_DELETE = 2,
    DB_ACTION_GET = 3,
    DB_ACTION_GETLIST = 4,
};

// Object and action of a statement that cannot be used.
constexpr int32_t kDbInvalidCode = 255;
// Object codes run from 0 to this value.
constexpr int32_t kDbLastObject = 32;
// The security server's event table (RZEVNT).
constexpr int32_t kDbObjectTssLog = 26;

// "OAP_ACTION_UNKNOWN" for any other code.
const char* ActionName(int32_t action);
// "OAP_OBJECT_UNKNOWN" outside 0..32.
const char* ObjectName(int32_t objectCode);
