/*
 * Turns a relative time-out into a fixed steady-clock deadline and repeats poll until a descriptor
 * reports an event, the deadline passes or the call fails. The single-descriptor form runs through
 * the same loop.
 */
#include "foundation/PollWait.h"

#include <poll.h>

#include <cerrno>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

int MsUntil(Clock::time_point deadline) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

int PollWait(pollfd* fds, int count, int ms, int* index) {
    for (int i = 0; i < count; ++i) {
        if (fds[i].fd < 0) return 6;
        if (fds[i].events == 0) fds[i].events = POLLIN;
        fds[i].revents = 0;
    }
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms < 0 ? 0 : ms);
    for (;;) {
        // Recomputed on each pass, so a retry after a signal waits only for the remainder: 100 ms
        // interrupted after 30 polls again for 70.
        int r = poll(fds, count, ms < 0 ? -1 : MsUntil(deadline));
        if (r < 0) {
            if (errno == EINTR) continue;
            return 6;
        }
        if (r == 0) {
            if (ms >= 0 && Clock::now() >= deadline) return 2;
            continue;
        }
        for (int i = 0; i < count; ++i) {
            if (fds[i].revents & POLLNVAL) return 6;
            if (fds[i].revents) {
                *index = i;
                return 3;
            }
        }
    }
}

int PollWaitOne(int fd, int ms) {
    pollfd one{};
    one.fd = fd;
    int index = 0;
    return PollWait(&one, 1, ms, &index);
}
