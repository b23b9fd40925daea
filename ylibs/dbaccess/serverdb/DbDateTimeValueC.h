#pragma once

#include "dbaccess/serverdb/DbValueC.h"

class DateTimeC;

// A calendar time as the driver's timestamp structure (fraction 0). The
// query objects write it into the SQL text as a literal; it is never bound.
class DbDateTimeValueC : public DbValueC {
public:
    explicit DbDateTimeValueC(const DateTimeC& time, int32_t direction = DB_INPUT);

    ODBCTimestampC GetTimestamp() const;
};
