#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <thread>

#include "foundation/CriticalSectionClass.h"
#include "foundation/EventClass.h"

// The worker's own events, coalesced into one counter per event number; the
// set is signalled while another thread's event is pending (one kernel call
// when it becomes so, one when it stops). The worker's own posts are not
// signalled: it takes every pending event before it waits.
class YRPCUserEventSetC : public EventClass {
public:
    YRPCUserEventSetC() = default;

    // Called by the worker before its first wait.
    void SetWorker();
    // Another thread takes the worker's turn (true) or gives it back: its
    // posts meanwhile are the worker's own, and what is still pending when
    // it gives the turn back sets the event.
    void SetStepping(bool stepping);
    void Post(unsigned event);
    // Takes one pending event, probing from the one after the last served
    // so that no event starves the others; false when none is pending.
    bool Take(unsigned* event);

    // Event numbers run from 0 below this; the engine's are fewer.
    static constexpr unsigned kMaxEvents = 32;

private:
    std::array<uint32_t, kMaxEvents> counters_{};
    std::atomic<uint32_t> pending_ = 0;  // bit e: event e has a count; changed under the lock
    CriticalSectionClass lock_;
    unsigned lastServed_ = kMaxEvents - 1;
    std::thread::id worker_;
    std::thread::id stepping_;
};
