#pragma once

// The number of threads of this process, for tests that check that threads end.

#include <dirent.h>

#include <chrono>
#include <thread>

inline int ThreadCount() {
    int count = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(tasks)) count += entry->d_name[0] != '.' ? 1 : 0;
        closedir(tasks);
    }
    return count;
}

// The thread count once it is down to expected (threads leave shortly after
// their join), or after ms. It can end below: a thread of an earlier test may
// still have been leaving when expected was taken.
inline int ThreadCountSettled(int expected, int ms = 5000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    int count = ThreadCount();
    while (count > expected && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        count = ThreadCount();
    }
    return count;
}

// The thread count once a first thread has come and gone (a race checker
// starts a helper thread of its own with the first one).
inline int BaselineThreadCount() {
    std::thread([] {}).join();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return ThreadCount();
}
