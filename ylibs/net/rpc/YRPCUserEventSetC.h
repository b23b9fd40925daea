#pragma once

#include <cstdint>

#include "foundation/CriticalSectionClass.h"
#include "foundation/EventClass.h"
#include "foundation/PagedArrayC.h"

// The worker's own events, coalesced into one counter per event number; the
// set is signalled while any counter is above 0 (one kernel call when it
// becomes so, one when it stops).
class YRPCUserEventSetC : public EventClass {
public:
    YRPCUserEventSetC() = default;

    void Post(unsigned event);
    // Takes one pending event, probing from the one after the last served
    // so that no event starves the others; false when none is pending.
    bool Take(unsigned* event);

private:
    int After(int i, int highest) const { return i + 1 > highest ? 0 : i + 1; }

    PagedArrayC<uint32_t> counters_;
    CriticalSectionClass lock_;
    int lastServed_ = -1;
    uint32_t total_ = 0;
};
