/*
 * Builds entries in place in arena chunks of 256 and destroys them from the end, so an entry keeps
 * its address while the list grows.
 */
#include "sources/EntryList.h"

#include <new>

static_assert(alignof(LogEntry) <= 8, "the arena places objects at multiples of 8");

LogEntry* EntryList::Append() {
    // True at 0, 256, 512 entries, unless DropLast left a chunk free.
    if (count_ == static_cast<int>(chunks_.size()) * kChunk) {
        void* room = arena_.Allocate(sizeof(LogEntry) * kChunk);
        if (room == nullptr) return nullptr;
        try {
            chunks_.push_back(static_cast<LogEntry*>(room));
        } catch (...) {
            return nullptr;  // the room stays the arena's
        }
    }
    LogEntry* entry = new (At(count_)) LogEntry;
    ++count_;
    return entry;
}

void EntryList::DropLast() {
    if (count_ == 0) return;
    --count_;
    At(count_)->~LogEntry();
}

void EntryList::Clear() {
    while (count_ > 0) DropLast();
    chunks_.clear();
}
