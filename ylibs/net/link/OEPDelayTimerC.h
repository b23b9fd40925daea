#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>

#include "foundation/CriticalSectionClass.h"
#include "foundation/EventClass.h"
#include "foundation/PagedArrayC.h"
#include "foundation/ThreadClass.h"

// Many independent one-shot deadlines, each under an integer key, kept by one
// thread that calls back when a deadline passes. An entry that the call-back
// does not cancel fires again after its delay.
class OEPDelayTimerC : private ThreadClass {
public:
    enum { KIND_RECONNECT = 1, KIND_HELD_REQUEST = 2 };
    // Called on the timer's thread, outside the timer's lock.
    using CallbackF = std::function<void(OEPDelayTimerC& timer, uint32_t key)>;

    // Starts the thread without waiting for it.
    OEPDelayTimerC(uint32_t kind, CallbackF callback);
    // Stops the thread and waits for it.
    ~OEPDelayTimerC() override;

    // Starts (or restarts) the delay of key: ms from now.
    bool Add(uint32_t key, uint32_t ms);
    // True when the key had an entry.
    bool Cancel(uint32_t key);
    uint32_t Kind() const { return kind_; }

private:
    using ClockT = std::chrono::steady_clock;
    struct EntryC {
        int remaining = 0;
        uint32_t delay = 0xFFFFFFFF;
        ClockT::time_point start;
    };

    void Run() override;
    // Works out every entry's remaining time; the smallest, or INFINITE.
    int NextTimeout(ClockT::time_point now);

    uint32_t kind_;
    CallbackF callback_;
    std::atomic<bool> running_{true};
    PagedArrayC<EntryC> entries_;
    EventClass wake_;
    CriticalSectionClass lock_;
};
