#pragma once

#include "dbaccess/serverdb/DbValueArrayC.h"
#include "foundation/StringC.h"

#include <cstdint>

// Builds the SQL text of an object, action and sub-query with the query
// object of the code; callers never write SQL themselves.
class DbQueryFactory {
public:
    // Empty for objects without a query object (8, 9, 10, outside 0..32);
    // "UNKNOWN" for an action outside 1..4 or a missing variant.
    void Build(int32_t objectCode, int32_t action, int32_t subQuery, const DbValueArrayC& values,
               StringC& sql) const;
};
