#pragma once

#include <vector>

#include "storage/EntryStorage.h"

// Merges the sources' own entries by time; copies nothing. An entry handed
// out lives as long as its source.
class MemoryStorage : public EntryStorage {
public:
    MemoryStorage() = default;
    ~MemoryStorage() override = default;

    bool init() override { return true; }
    bool RegisterSource(LogSource* source) override;
    LogEntry* query(const EntryFilter& filter, StringC& sourceName) override;
    LogEntry* next(StringC& sourceName) override;
    StringC lastError() const override { return errorText; }
    bool handsOutSourceEntries() const override { return true; }

private:
    // One per source, in registration order: its current matching entry.
    struct Pair {
        LogSource* source;
        LogEntry* current;
        StringC name;
    };

    LogEntry* pickNext(StringC& sourceName);

    std::vector<Pair> pairs;
    StringC errorText;
};
