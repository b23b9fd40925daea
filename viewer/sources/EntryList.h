#pragma once

#include <vector>

#include "foundation/TextArenaC.h"
#include "sources/LogEntry.h"

// The entries of a source in their order, placed a chunk at a time in the
// memory of an arena: no allocation and no pointer of their own per entry.
class EntryList {
public:
    explicit EntryList(TextArenaC& arena) : arena_(arena) {}
    EntryList(const EntryList&) = delete;
    EntryList& operator=(const EntryList&) = delete;
    ~EntryList() { Clear(); }

    // A new empty entry after the others; null without memory.
    LogEntry* Append();
    // Destroys the last entry, if there is one.
    void DropLast();
    // Destroys every entry; their memory stays the arena's, to be cleared after.
    void Clear();

    int Count() const { return count_; }
    const LogEntry* At(int i) const { return chunks_[i / kChunk] + i % kChunk; }
    LogEntry* At(int i) { return chunks_[i / kChunk] + i % kChunk; }

private:
    static constexpr int kChunk = 256;

    TextArenaC& arena_;
    std::vector<LogEntry*> chunks_;
    int count_ = 0;
};
