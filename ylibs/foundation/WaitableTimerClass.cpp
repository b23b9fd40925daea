/*
 * Wraps a timerfd, whose descriptor turns readable on expiry and stays so until it is read or set
 * again.
 */
#include "foundation/WaitableTimerClass.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>

WaitableTimerClass::WaitableTimerClass(uintptr_t key)
    : BasicSemClass(key), fd_(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)) {}

WaitableTimerClass::~WaitableTimerClass() {
    // Must precede close, after which the descriptor's number may be reused.
    LeaveAllSets();
    if (fd_ >= 0) close(fd_);
}

int WaitableTimerClass::Start(int ms) {
    CriticalSectionGuardC guard(lock_);
    if (fd_ < 0 || ms <= 0) return 6;
    itimerspec due{};
    due.it_value.tv_sec = ms / 1000;
    // 1500 ms becomes 1 s and 500000000 ns.
    due.it_value.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
    // Arming also resets the count of expirations, so an earlier firing is forgotten.
    return timerfd_settime(fd_, 0, &due, nullptr) == 0 ? 0 : 6;
}

int WaitableTimerClass::Stop() {
    CriticalSectionGuardC guard(lock_);
    if (fd_ < 0) return 6;
    itimerspec off{};
    if (timerfd_settime(fd_, 0, &off, nullptr) != 0) return 6;
    // Reading takes away a pending expiration; EAGAIN means there was none, which is success too.
    uint64_t expirations = 0;
    if (read(fd_, &expirations, sizeof expirations) == sizeof expirations) return 0;
    return errno == EAGAIN ? 0 : 6;
}
