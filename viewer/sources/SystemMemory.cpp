#include "sources/SystemMemory.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

bool SystemMemory::Read(SystemMemory& out) {
    FILE* file = fopen("/proc/meminfo", "re");
    if (file == nullptr) return false;
    bool haveTotal = false, haveAvailable = false;
    char line[256];
    unsigned long long kib = 0;
    while (fgets(line, sizeof line, file) != nullptr && !(haveTotal && haveAvailable)) {
        if (sscanf(line, "MemTotal: %llu kB", &kib) == 1) {
            out.total = kib * 1024;
            haveTotal = true;
        } else if (sscanf(line, "MemAvailable: %llu kB", &kib) == 1) {
            out.available = kib * 1024;
            haveAvailable = true;
        }
    }
    fclose(file);
    return haveTotal && haveAvailable;
}

uint64_t SystemMemory::DefaultReserve(uint64_t total) { return std::max<uint64_t>(uint64_t{256} << 20, total / 20); }
