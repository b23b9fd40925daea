#pragma once

#include <cstdint>
#include <thread>

#include "foundation/CriticalSectionClass.h"
#include "foundation/EventClass.h"
#include "foundation/PagedArrayC.h"

// The worker's own events, coalesced into one counter per event number; the
// set is signalled while another thread's event is pending (one kernel call
// when it becomes so, one when it stops). The worker's own posts are not
// signalled: it takes every pending event before it waits.
class YRPCUserEventSetC : public EventClass {
public:
    YRPCUserEventSetC() = default;

    // Called by the worker before its first wait.
    void SetWorker();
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
    std::thread::id worker_;
};
