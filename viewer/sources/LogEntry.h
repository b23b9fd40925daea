#pragma once

#include <cstdint>

#include "foundation/DateTimeC.h"
#include "foundation/StringC.h"

// Application types by the first letter of an event code.
constexpr int32_t APP_TYPE_HOST = 1;
constexpr int32_t APP_TYPE_TAVO = 2;
constexpr int32_t APP_TYPE_GUEST = 4;

// One log record, as every source produces it and every storage returns it.
class LogEntry {
public:
    LogEntry() = default;
    LogEntry(const LogEntry& other) = default;
    LogEntry& operator=(const LogEntry& other) = default;
    ~LogEntry() = default;

    void assign(const LogEntry& other) { *this = other; }

    DateTimeC time;  // local time; 0 without a date, -1 for a year before 1900
    StringC local_addr;
    StringC remote_addr;
    StringC event;
    StringC arg;
    int32_t app_type = 0;
    int32_t mode_type = 0;
    int32_t type = -1;  // event category 0..5, -1 when the code is unknown
};
