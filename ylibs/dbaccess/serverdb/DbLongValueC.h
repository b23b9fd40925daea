#pragma once

#include "dbaccess/serverdb/DbValueC.h"

// A 32-bit integer that is bound; zero by default, to receive a column.
class DbLongValueC : public DbValueC {
public:
    explicit DbLongValueC(int32_t direction = DB_OUTPUT, int32_t value = 0)
        : DbValueC(DB_TYPE_LONG, sizeof value, &value, direction) {}
};
