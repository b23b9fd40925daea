#pragma once

#include <cstdint>

// The machine's memory as the kernel reports it, in bytes.
struct SystemMemory {
    uint64_t total = 0;
    uint64_t available = 0;  // what can be had without swapping

    // False when the figures cannot be read: nothing is then known.
    static bool Read(SystemMemory& out);
    // The memory a read leaves free: the larger of 256 MiB and 5 % of the total.
    static uint64_t DefaultReserve(uint64_t total);
};
