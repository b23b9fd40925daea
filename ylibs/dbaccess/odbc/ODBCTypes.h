#pragma once

#include <cstdint>

// Types the wrapper hands to callers in place of the driver manager's own;
// ODBCTypes.cpp checks that they match SQLLEN, SQLULEN and TIMESTAMP_STRUCT.

// Length and indicator word (SQLLEN).
using ODBCLenT = std::int64_t;
// Column size (SQLULEN).
using ODBCULenT = std::uint64_t;

// Indicator value of an SQL NULL (SQL_NULL_DATA).
constexpr ODBCLenT kODBCNullData = -1;
// Length of a NUL-terminated text (SQL_NTS).
constexpr ODBCLenT kODBCNts = -3;
// Length of a value the driver cannot tell (SQL_NO_TOTAL).
constexpr ODBCLenT kODBCNoTotal = -4;

// Same layout as the driver's timestamp structure (16 bytes).
struct ODBCTimestampC {
    std::int16_t year;
    std::uint16_t month;
    std::uint16_t day;
    std::uint16_t hour;
    std::uint16_t minute;
    std::uint16_t second;
    std::uint32_t fraction;
};
