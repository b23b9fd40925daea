/*
 * Thin wrappers over the system's sleep, clock and stat calls, plus a time stamp kept for the life
 * of the process.
 */
#include "foundation/TimeFunctions.h"

#include <sys/stat.h>

#include <chrono>
#include <thread>

void SleepMs(unsigned ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

time_t TimeNow(time_t* t) { return time(t); }

bool FileExists(const char* path) {
    struct stat info;
    return path != nullptr && stat(path, &info) == 0;
}

uint32_t CachedFileTimeLow() {
    static const uint32_t low = [] {
        constexpr int64_t kUnixEpochIn1601Units = 116444736000000000LL;
        struct timespec now;
        clock_gettime(CLOCK_REALTIME, &now);
        int64_t units = kUnixEpochIn1601Units + static_cast<int64_t>(now.tv_sec) * 10000000LL + now.tv_nsec / 100;
        // The cast drops the high half, so values repeat about every 429 seconds.
        return static_cast<uint32_t>(units);
    }();
    return low;
}
