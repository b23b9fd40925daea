#pragma once

#include "dbaccess/serverdb/DbValueC.h"

// A missing value: SQL NULL in procedures, no condition in queries.
class DbNullValueC : public DbValueC {
public:
    explicit DbNullValueC(int32_t direction = DB_INPUT) : DbValueC(DB_TYPE_NULL, 0, nullptr, direction) {}
};
