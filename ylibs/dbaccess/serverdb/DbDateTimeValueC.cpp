/*
 * Converts a calendar time to the driver's timestamp structure once, at construction, and keeps
 * its bytes in the base value's buffer, from which GetTimestamp copies them out.
 */
#include "dbaccess/serverdb/DbDateTimeValueC.h"

#include "dbaccess/serverdb/DbTextHelpers.h"

#include <cstring>

DbDateTimeValueC::DbDateTimeValueC(const DateTimeC& time, int32_t direction)
    : DbValueC(DB_TYPE_DATETIME, sizeof(ODBCTimestampC), nullptr, direction) {
    ODBCTimestampC timestamp = TimestampFromDateTime(time);
    memcpy(GetData(), &timestamp, sizeof timestamp);
}

ODBCTimestampC DbDateTimeValueC::GetTimestamp() const {
    ODBCTimestampC timestamp;
    memcpy(&timestamp, GetData(), sizeof timestamp);
    return timestamp;
}
