/*
 * Packs many texts into big blocks and hands out pointers that stay good until clear(), since a
 * block never moves or grows.
 */
#include "RowTextPool.h"

#include <cstdint>
#include <cstring>

const char* RowTextPool::add(const char* text, int length) {
    if (text == nullptr) return nullptr;
    const size_t needed = static_cast<size_t>(length) + 1;
    char* at;
    // A longer text gets its own allocation, so starting a new block wastes less than a quarter of
    // the old one.
    if (needed > kBlockSize / 4) {
        large.push_back(std::make_unique_for_overwrite<char[]>(needed));
        at = large.back().get();
    } else {
        if (used + needed > kBlockSize) {
            blocks.push_back(std::make_unique_for_overwrite<char[]>(kBlockSize));
            used = 0;
        }
        at = blocks.back().get() + used;
        used += needed;
    }
    std::memcpy(at, text, needed - 1);
    at[needed - 1] = '\0';
    return at;
}

const char* RowTextPool::addShared(const char* text, int length) {
    if (text == nullptr) return nullptr;
    uint32_t hash = 2166136261u;  // FNV-1a
    for (int i = 0; i < length; ++i) hash = (hash ^ static_cast<unsigned char>(text[i])) * 16777619u;
    // On a collision the newer text takes the slot; the older copy stays valid in its block.
    const char*& slot = shared[hash % kSharedSlots];
    if (slot && std::memcmp(slot, text, length) == 0 && slot[length] == '\0') return slot;
    slot = add(text, length);
    return slot;
}

void RowTextPool::clear() {
    blocks.clear();
    large.clear();
    used = kBlockSize;
    // The slots point into the freed blocks, so they must be emptied too.
    shared.fill(nullptr);
}
