#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "params/UniParamC.h"

// The parameter definitions of a model, owned and found by code name. A
// read looks a definition up for every value it streams: one hash and a slot
// or two, where a character tree walks a chain of siblings per character.
// While the code names come in ascending byte order the definitions stand
// sorted and are found by halving, without an index: a model read in that
// order neither fills nor keeps one. The first name out of order makes it,
// be it added or asked for.
class ParamDefinitionsC {
public:
    ParamDefinitionsC() = default;
    ParamDefinitionsC(const ParamDefinitionsC&) = delete;
    ParamDefinitionsC& operator=(const ParamDefinitionsC&) = delete;

    // Keeps the definition under its code name, in the place of one of the
    // same code name; false for an empty code name or no memory.
    bool Insert(UniParamC&& param);
    // The definition of the code name, or null; an empty name finds nothing.
    const UniParamC* Find(const char* codeName) const;
    // The same for names asked for mostly in the order their definitions
    // were added, or in its reverse, as a set's values come: the definitions
    // after and before the one found last (*next moves past the one found)
    // are tried before the index.
    const UniParamC* Find(const char* codeName, size_t* next);

private:
    // The index plus one of the code name's definition; 0 for none.
    uint32_t EntryOf(const char* codeName) const;
    // The same in the sorted definitions.
    uint32_t SortedEntryOf(const char* codeName) const;
    bool Append(UniParamC&& param);
    // Hashes every definition kept so far into new slots_, with room for one more.
    bool Index();
    bool Holds(size_t at, const char* codeName) const;
    // The slot of the code name, or the free slot where it would go.
    size_t SlotOf(const char* codeName, uint32_t hash) const;

    // In blocks of several: no allocation per definition, and they never move.
    std::deque<UniParamC> params_;
    // Each slot a definition's index plus one (0: free); a power of two of
    // them, at most half in use. A probe compares the name itself: an index
    // of 100,000 definitions takes 1 MB, where a hash kept beside each would
    // take 2.
    std::vector<uint32_t> slots_;
    bool indexed_ = false;     // false: params_ is sorted by code name
};
