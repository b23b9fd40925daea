#pragma once

#include <atomic>
#include <cstdint>

// Ends a sort that runs on another thread: the sort calls check() often, and
// once request() was called a check throws Stopped out of the sort.
class SortStop {
public:
    struct Stopped {};

    void request() { stopped.store(true, std::memory_order_relaxed); }
    // Looks at the request only every so many calls: it is made in comparisons.
    void check() {
        if (--untilLook == 0) look();
    }

private:
    static constexpr uint32_t kChecksBetweenLooks = 1u << 14;

    void look() {
        untilLook = kChecksBetweenLooks;
        if (stopped.load(std::memory_order_relaxed)) throw Stopped{};
    }

    std::atomic<bool> stopped{false};
    uint32_t untilLook = kChecksBetweenLooks;
};
