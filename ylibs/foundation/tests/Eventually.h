#pragma once

// Polling for what another thread finishes a moment later, with a bound.

#include <chrono>
#include <thread>

// True once holds() is, false when it still is not after ms.
template <typename F>
bool Eventually(F holds, int ms = 10000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!holds()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
