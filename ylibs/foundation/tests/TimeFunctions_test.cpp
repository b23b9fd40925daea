/*
 * Tests the small time and file helpers against the system clock and a temporary file.
 */
#include "foundation/TimeFunctions.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

// Counts in units of 100 ns on top of a fixed offset: a second adds 10000000, and nanoseconds are
// divided by 100.
uint64_t FileTimeNow() {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return 116444736000000000ULL + static_cast<uint64_t>(now.tv_sec) * 10000000ULL + now.tv_nsec / 100;
}

}  // namespace

TEST(TimeFunctions, SleepMsWaitsAtLeastThatLong) {
    auto start = std::chrono::steady_clock::now();
    SleepMs(30);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
}

TEST(TimeFunctions, TimeNowStoresWhenAsked) {
    time_t stored = 0;
    time_t before = time(nullptr);
    time_t now = TimeNow(&stored);
    EXPECT_EQ(now, stored);
    EXPECT_GE(now, before);
    EXPECT_LE(TimeNow(nullptr) - now, 5);
}

TEST(TimeFunctions, FileExists) {
    char path[] = "/tmp/timefunctions_XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    EXPECT_TRUE(FileExists(path));
    EXPECT_TRUE(FileExists("/tmp"));
    unlink(path);
    EXPECT_FALSE(FileExists(path));
    EXPECT_FALSE(FileExists(nullptr));
    EXPECT_FALSE(FileExists(""));
}

TEST(TimeFunctions, CachedFileTimeLowIsTakenOnce) {
    uint64_t before = FileTimeNow();
    uint32_t first = CachedFileTimeLow();
    uint64_t after = FileTimeNow();
    // The 32-bit subtraction wraps, so the check holds even if the low half rolls over in between:
    // 0x10 minus 0xFFFFFFF0 gives 0x20.
    EXPECT_LE(static_cast<uint32_t>(first - static_cast<uint32_t>(before)), after - before);
    // Two milliseconds are 20000 units, so a fresh reading would differ.
    SleepMs(2);
    EXPECT_EQ(CachedFileTimeLow(), first);
}
