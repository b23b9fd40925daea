#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "SortStop.h"

// The distinct texts of many rows, each ranked once in byte order (as strcmp
// orders them): rows then sort by a number, and a text that repeats is never
// compared again. The texts must stay while the ranks are made.
class TextRanks {
public:
    TextRanks();

    // The id of each of count texts into ids: equal texts share one, ids
    // count up from 0. Null is "".
    void add(const char* const* texts, size_t count, int32_t* ids);
    int32_t count() const { return static_cast<int32_t>(texts.size()); }
    // The rank of each id: 0 for the smallest text, count() - 1 for the
    // largest. Checks stop as it goes.
    std::vector<int32_t> ranks(SortStop& stop) const;

private:
    struct Slot {
        const char* text;  // null: empty
        uint32_t hash;
        int32_t id;
    };
    // A text on its way through a batch.
    struct Pending {
        const char* text;
        uint32_t hash;
        int32_t id;  // -1 until known
    };
    // The last id found for a text at an address: shared texts skip the hash.
    struct Seen {
        const char* text;
        int32_t id;
    };
    static constexpr size_t kSeenSlots = 4096;
    // Texts looked up together, so that their cache misses overlap.
    static constexpr size_t kBatch = 32;

    Pending prepare(const char* text);
    void prefetchText(const Pending& pending) const;
    int32_t find(const Pending& pending);
    void grow();

    std::vector<Slot> table;
    std::vector<const char*> texts;  // by id
    std::array<Seen, kSeenSlots> seen{};
};
