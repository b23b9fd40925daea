#pragma once

// The longest time the GUI thread went without handling its events while
// this object lived: a timer that asks every 10 ms notes the gaps between
// its calls.

#include <QTimer>
#include <algorithm>
#include <chrono>

class LongestPause {
public:
    LongestPause() {
        QObject::connect(&timer, &QTimer::timeout, [this] { tick(); });
        timer.start(10);
    }

    // The longest gap so far, the one running now included.
    double seconds() {
        tick();
        return longest;
    }

private:
    void tick() {
        const auto now = std::chrono::steady_clock::now();
        longest = std::max(longest, std::chrono::duration<double>(now - last).count());
        last = now;
    }

    QTimer timer;
    std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
    double longest = 0;
};
