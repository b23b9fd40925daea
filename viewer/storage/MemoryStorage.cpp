#include "storage/MemoryStorage.h"

#include <new>

#include "sources/LogSource.h"

bool MemoryStorage::RegisterSource(LogSource* source) {
    try {
        pairs.push_back(Pair{source, nullptr, StringC()});
    } catch (const std::bad_alloc&) {
        errorText = "out of memory";
        return false;
    }
    return true;
}

LogEntry* MemoryStorage::query(const EntryFilter& filter, StringC& sourceName) {
    for (Pair& pair : pairs) {
        // The source keeps its own copy of the filter for the walk.
        if (!pair.source->firstMatching(&pair.current, &filter)) pair.current = nullptr;
        pair.name = pair.source->name();
    }
    return pickNext(sourceName);
}

LogEntry* MemoryStorage::next(StringC& sourceName) { return pickNext(sourceName); }

// A k-way merge: on equal times the source registered first wins, so ties keep
// the order of registration.
LogEntry* MemoryStorage::pickNext(StringC& sourceName) {
    Pair* chosen = nullptr;
    for (Pair& pair : pairs) {
        if (pair.current == nullptr) continue;
        if (chosen == nullptr || pair.current->time.GetTime() < chosen->current->time.GetTime()) chosen = &pair;
    }
    if (chosen == nullptr) return nullptr;
    LogEntry* result = chosen->current;
    sourceName = chosen->name;
    if (!chosen->source->nextMatching(&chosen->current)) chosen->current = nullptr;
    return result;
}
