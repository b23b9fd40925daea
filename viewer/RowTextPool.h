#pragma once

#include <array>
#include <memory>
#include <vector>

// Keeps the texts of the log list's rows in large blocks: a million rows
// would otherwise pay a heap block and a string header for every cell.
class RowTextPool {
public:
    RowTextPool() = default;
    RowTextPool(const RowTextPool&) = delete;
    RowTextPool& operator=(const RowTextPool&) = delete;

    // A NUL-terminated copy that lives until clear(); null stays null.
    const char* add(const char* text, int length);
    // As add, but a text equal to one recently kept is kept once: host names,
    // partners and the event texts without an argument repeat on most rows.
    const char* addShared(const char* text, int length);
    void clear();

private:
    static constexpr size_t kBlockSize = 1 << 20;
    static constexpr size_t kSharedSlots = 4096;

    std::vector<std::unique_ptr<char[]>> blocks;
    std::vector<std::unique_ptr<char[]>> large;      // texts too long to share a block
    size_t used = kBlockSize;                        // in the last block; full before the first add
    std::array<const char*, kSharedSlots> shared{};  // by a hash of the text
};
