#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "params/UniParamC.h"

// Whether the parameter expression matched a definition, by the definition's
// address. One compact open-addressing table: a walk over many sets looks a
// definition up once per value, and a table of nodes would cost it a cache
// miss or two and an allocation per definition.
class ParamMatchCacheC {
public:
    // 1 or 0 for a definition seen before, -1 for one that is not.
    int Find(const UniParamC* param) const;
    // Keeps the verdict of a definition not seen before; without memory the
    // verdict is not kept and Find goes on saying -1.
    void Insert(const UniParamC* param, bool matched);

private:
    // A slot holds the address with the verdict in its lowest bit; 0 is free.
    static_assert(alignof(UniParamC) > 1, "the lowest bit of a definition's address is free");

    size_t SlotOf(const UniParamC* param) const;
    bool Grow();

    std::vector<uintptr_t> slots_;  // a power of two, at most half in use
    size_t used_ = 0;
};
