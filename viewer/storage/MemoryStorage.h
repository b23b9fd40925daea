#pragma once

#include <vector>

#include "storage/EntryStorage.h"

// Merges the sources' own entries by time; copies nothing. The entries
// handed out are those of the sources' reads when the query ran.
class MemoryStorage : public EntryStorage {
public:
    MemoryStorage() = default;
    ~MemoryStorage() override = default;

    bool init() override { return true; }
    bool RegisterSource(LogSource* source) override;
    const LogEntry* query(const EntryFilter& filter, StringC& sourceName) override;
    const LogEntry* next(StringC& sourceName) override;
    StringC lastError() const override { return errorText; }
    std::shared_ptr<const EntryGeneration> entries() const override { return generation; }

private:
    // One per source, in registration order: its current matching entry.
    struct Pair {
        LogSource* source;
        const LogEntry* current;
        StringC name;
    };

    const LogEntry* pickNext(StringC& sourceName);

    std::vector<Pair> pairs;
    std::shared_ptr<const EntryGeneration> generation;
    StringC errorText;
};
