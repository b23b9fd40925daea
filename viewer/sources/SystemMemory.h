#pragma once

#include <cstdint>
#include <string>

// The memory left to this process, in bytes: what the machine has, and under
// a cgroup's memory limit no more than the limit leaves.
struct SystemMemory {
    uint64_t total = 0;      // the machine's memory, or the smallest cgroup limit when lower
    uint64_t available = 0;  // what can be had without swapping or reaching a limit

    // Where the figures are read: the kernel's files, or copies a test makes.
    struct Places {
        std::string meminfo = "/proc/meminfo";
        std::string processCgroups = "/proc/self/cgroup";
        std::string cgroupRoot = "/sys/fs/cgroup";
        std::string processStatm = "/proc/self/statm";
    };

    // False when the machine's figures cannot be read: nothing is then known.
    // Each cgroup from the process's own up to the root that sets a memory
    // limit (v1, or v2 with memory.max or memory.high) leaves its limit less
    // its usage, plus its page cache of files, active or not, which the
    // kernel takes back before the limit fails; the smallest of these and
    // the machine's figure counts. A usage that cannot be read is taken as
    // the process's own resident memory, the least the cgroup holds.
    static bool Read(SystemMemory& out, const Places& places);
    // The memory a read leaves free: the larger of 256 MiB and 5 % of the total.
    static uint64_t DefaultReserve(uint64_t total);
    // The process's resident memory; 0 when it cannot be read.
    static uint64_t Resident();
    // Whether a task that began when the process had residentAtStart runs
    // out: the memory left is below the reserve (0: DefaultReserve) and the
    // process has grown since by at least what is left. What the task owes,
    // the memory it will still take to be of use, counts as taken already.
    // False when nothing is known.
    static bool RunsOut(uint64_t residentAtStart, uint64_t reserve, const Places& places, uint64_t owed = 0);
    // Whether a task that grows by bytes from now on ends before RunsOut
    // would stop it. True when nothing is known.
    static bool Fits(uint64_t bytes, uint64_t reserve, const Places& places);
};
