#pragma once

// Copies of the kernel's memory files for the memory check of a read.

#include <fstream>
#include <string>

#include "sources/SystemMemory.h"

namespace memorytest {

// A machine of 16 GiB with the given memory available, and no cgroup; the
// files go into the folder.
inline SystemMemory::Places Machine(const std::string& folder, unsigned long long availableKib) {
    SystemMemory::Places places;
    places.meminfo = folder + "/meminfo";
    places.processCgroups = folder + "/cgroup";
    places.cgroupRoot = folder + "/sys";
    std::ofstream(places.meminfo) << "MemTotal: 16777216 kB\nMemFree: 1 kB\nMemAvailable: " << availableKib << " kB\n";
    std::ofstream(places.processCgroups) << "0::/\n";
    return places;
}

// Nothing left: every read that reaches a check stops.
inline SystemMemory::Places NothingLeft(const std::string& folder) { return Machine(folder, 0); }

}  // namespace memorytest
