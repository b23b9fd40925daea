#pragma once

#include "dbaccess/odbc/ODBCTypes.h"
#include "dbaccess/serverdb/DbValueArrayC.h"
#include "foundation/DateTimeC.h"
#include "foundation/StringC.h"

#include <cstdint>

class DbTextArrayC;

// Small SQL text operations of the query objects. Nothing here writes a
// caller's text into SQL: such texts are bound at "?" markers.

// The user's wildcards as LIKE wildcards: "*" to "%", then "?" to "_".
StringC LikePattern(const char* text);
StringC IntegerText(int32_t value);
// "{ts 'yyyy-mm-dd hh:mm:ss'} " read back through local time.
StringC TimestampLiteral(const ODBCTimestampC& timestamp);
// Local time parts of the value, fraction 0; all zero when it has none.
ODBCTimestampC TimestampFromDateTime(const DateTimeC& time);
// Now minus days x 86400 seconds.
DateTimeC DaysAgo(int32_t days);
// Reads "year-month-day hour:minute:second" as local time; missing parts are 0.
DateTimeC TimeFromDbText(const char* text);
// No value at the position, or an SQL NULL there.
bool IsNull(const DbValueArrayC& values, int position);
// Replace "###" with ",?" once per entry of the array.
void MarkerList(const DbTextArrayC& array, StringC& sql);
// Replace "###" with ",param1,param2,..." up to the array's count.
void ParamColumnList(const DbTextArrayC& array, StringC& sql);
// "param<n> like ? ".
StringC ParamLike(int32_t n);
