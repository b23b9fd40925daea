#pragma once

// The block a StringC text lies in, shared by StringC and TextArenaC alone:
// {u32 capacity, text, NUL}, the text 4 bytes past the block's start.

#include <cstddef>
#include <cstdint>

namespace string_block {

constexpr size_t kHeader = sizeof(uint32_t);

// A string's own blocks come from malloc, aligned to 8 at least, so their
// texts lie 4 bytes past a multiple of 8; an arena puts its texts at a
// multiple of 8. Whether a text is an arena's is told without reading it,
// even after its arena is gone.
constexpr uintptr_t kArenaTextAlign = 8;
static_assert(kHeader % kArenaTextAlign != 0, "own texts must never lie at a multiple of 8");

inline uint32_t& CapacityOf(char* text) { return *reinterpret_cast<uint32_t*>(text - kHeader); }

inline bool IsArenaText(const char* text) {
    return text != nullptr && reinterpret_cast<uintptr_t>(text) % kArenaTextAlign == 0;
}

}  // namespace string_block
