#pragma once

#include "dbaccess/serverdb/DbValueC.h"

// A 32-bit integer that is never bound: the query objects turn it into
// fixed condition texts.
class DbIntValueC : public DbValueC {
public:
    explicit DbIntValueC(int32_t value) : DbValueC(DB_TYPE_INT, sizeof value, &value, DB_INPUT) {}
};
