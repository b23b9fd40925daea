#pragma once

// What a test expects of an entry that a source read, and the checks.

#include <gtest/gtest.h>

#include <ctime>
#include <vector>

#include "sources/LogSource.h"

struct ExpectedEntry {
    const char* local;
    const char* event;
    const char* arg;
    const char* remote;
    int32_t type;
    int32_t appType;
    time_t time;
};

// Every field but mode_type, which only the readers set.
inline void ExpectFields(const LogEntry& got, const ExpectedEntry& e) {
    EXPECT_STREQ(got.local_addr.CStr(), e.local);
    EXPECT_STREQ(got.event.CStr(), e.event);
    EXPECT_STREQ(got.arg.CStr(), e.arg);
    EXPECT_STREQ(got.remote_addr.CStr(), e.remote);
    EXPECT_EQ(got.type, e.type);
    EXPECT_EQ(got.app_type, e.appType);
    EXPECT_EQ(got.time.GetTime(), e.time);
}

inline void ExpectEntry(const LogEntry& got, const ExpectedEntry& e) {
    ExpectFields(got, e);
    EXPECT_EQ(got.mode_type, 1);
}

// Copies of the entries of an unfiltered walk.
inline std::vector<LogEntry> Entries(LogSource& source) {
    std::vector<LogEntry> entries;
    const LogEntry* entry = nullptr;
    for (bool more = source.first(&entry); more; more = source.nextMatching(&entry)) entries.push_back(*entry);
    return entries;
}
