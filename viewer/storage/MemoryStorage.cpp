#include "storage/MemoryStorage.h"

#include <new>
#include <utility>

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

// Taken after the first matches: a source may read in its walk, and the
// sets of the last walk are not held meanwhile.
const LogEntry* MemoryStorage::query(const EntryFilter& filter, StringC& sourceName) {
    generation.reset();
    auto sets = std::make_shared<EntryGeneration>();
    for (Pair& pair : pairs) {
        // The source keeps its own copy of the filter for the walk.
        if (!pair.source->firstMatching(&pair.current, &filter)) pair.current = nullptr;
        pair.name = pair.source->name();
        sets->push_back(pair.source->entrySet());
    }
    generation = std::move(sets);
    return pickNext(sourceName);
}

const LogEntry* MemoryStorage::next(StringC& sourceName) { return pickNext(sourceName); }

// A k-way merge: on equal times the source registered first wins, so ties keep
// the order of registration.
const LogEntry* MemoryStorage::pickNext(StringC& sourceName) {
    Pair* chosen = nullptr;
    for (Pair& pair : pairs) {
        if (pair.current == nullptr) continue;
        if (chosen == nullptr || pair.current->time.GetTime() < chosen->current->time.GetTime()) chosen = &pair;
    }
    if (chosen == nullptr) return nullptr;
    const LogEntry* result = chosen->current;
    sourceName = chosen->name;
    if (!chosen->source->nextMatching(&chosen->current)) chosen->current = nullptr;
    return result;
}
