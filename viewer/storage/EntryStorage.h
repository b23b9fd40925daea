#pragma once

#include <memory>

#include "foundation/StringC.h"
#include "sources/EntrySet.h"

class EntryFilter;
class LogEntry;
class LogSource;

// The entries of several sources as one list in time order, read through a
// filter. A storage never owns its sources: they must outlive it.
class EntryStorage {
public:
    EntryStorage() = default;
    EntryStorage(const EntryStorage&) = delete;
    EntryStorage& operator=(const EntryStorage&) = delete;
    virtual ~EntryStorage() = default;

    virtual bool init() = 0;
    virtual bool RegisterSource(LogSource* source) = 0;
    // The first entry that passes the filter, or null; sourceName gets the
    // name of the source it came from. May be called again with another
    // filter at any time.
    virtual const LogEntry* query(const EntryFilter& filter, StringC& sourceName) = 0;
    // The entry after the last one handed out, or null at the end.
    virtual const LogEntry* next(StringC& sourceName) = 0;
    virtual StringC lastError() const = 0;
    // What the entries of the last query and its nexts live in, or at least
    // the texts a list shows of them (addresses and event): held, these stay
    // after the storage, its sources or their next read are gone.
    virtual std::shared_ptr<const EntryGeneration> entries() const = 0;
};
