/*
 * Turns literal rows into log entries for tests: add() fills one entry per row and appends it to
 * the list of the base class, whose own methods then walk it. Init() and Read() just report
 * success, since the rows are already in memory.
 */
#pragma once

// A log source that yields the entries it was given, in the order given.

#include <ctime>
#include <string>

#include "sources/LogSource.h"

// Each field has a default, so a test can give just the leading ones: {1, "a"} means time 1, arg
// "a" and empty or zero for the rest.
struct EntryRow {
    time_t time = 0;
    const char* arg = "";
    const char* local = "";
    const char* remote = "";
    const char* event = "";
    int32_t app = 0;
    int32_t mode = 0;
    int32_t type = 0;
};

class ListSource : public LogSource {
public:
    explicit ListSource(std::string sourceName) : LogSource(LANGUAGE_CODE), sourceName(std::move(sourceName)) {}

    bool Init() override { return true; }
    bool Read() override { return true; }
    StringC name() const override { return StringC(sourceName.c_str()); }

    void add(const EntryRow& row) {
        auto* entry = new LogEntry();
        entry->time.SetTime(row.time);
        entry->arg = row.arg;
        entry->local_addr = row.local;
        entry->remote_addr = row.remote;
        entry->event = row.event;
        entry->app_type = row.app;
        entry->mode_type = row.mode;
        entry->type = row.type;
        AppendEntry(entry);
    }

private:
    std::string sourceName;
};
