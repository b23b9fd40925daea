/*
 * Checks at compile time that the wrapper's own types and constants match those of the ODBC
 * headers, so a mismatch stops the build instead of corrupting lengths or timestamps at run time.
 */
#include "dbaccess/odbc/ODBCTypes.h"

#include <sql.h>
#include <sqlext.h>

#include <cstddef>
#include <type_traits>

static_assert(std::is_same_v<ODBCLenT, SQLLEN>);
static_assert(std::is_same_v<ODBCULenT, SQLULEN>);
static_assert(std::is_same_v<SQLHANDLE, void*>);
static_assert(kODBCNullData == SQL_NULL_DATA);
static_assert(kODBCNts == SQL_NTS);
static_assert(kODBCNoTotal == SQL_NO_TOTAL);
static_assert(sizeof(ODBCTimestampC) == sizeof(SQL_TIMESTAMP_STRUCT));
// Equal size alone would not catch two swapped fields of the same width, such as month and day, so
// the offsets are compared too.
static_assert(offsetof(ODBCTimestampC, year) == offsetof(SQL_TIMESTAMP_STRUCT, year));
static_assert(offsetof(ODBCTimestampC, month) == offsetof(SQL_TIMESTAMP_STRUCT, month));
static_assert(offsetof(ODBCTimestampC, day) == offsetof(SQL_TIMESTAMP_STRUCT, day));
static_assert(offsetof(ODBCTimestampC, hour) == offsetof(SQL_TIMESTAMP_STRUCT, hour));
static_assert(offsetof(ODBCTimestampC, minute) == offsetof(SQL_TIMESTAMP_STRUCT, minute));
static_assert(offsetof(ODBCTimestampC, second) == offsetof(SQL_TIMESTAMP_STRUCT, second));
static_assert(offsetof(ODBCTimestampC, fraction) == offsetof(SQL_TIMESTAMP_STRUCT, fraction));
