#include "foundation/EventClass.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>

namespace {

int NewEventFd() { return eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC); }

}  // namespace

EventClass::EventClass() : fd_(NewEventFd()) {}

EventClass::EventClass(uintptr_t key) : BasicSemClass(key), fd_(NewEventFd()) {}

EventClass::~EventClass() {
    LeaveAllSets();
    if (fd_ >= 0) close(fd_);
}

int EventClass::Post() {
    std::lock_guard<std::mutex> guard(SignalLock());
    if (fd_ < 0) return 6;
    if (signalled_) return 0;
    const uint64_t one = 1;
    if (write(fd_, &one, sizeof one) != sizeof one && errno != EAGAIN) return 6;
    signalled_ = true;  // EAGAIN: the counter is as high as it goes, still set
    return 0;
}

int EventClass::Clear() {
    std::lock_guard<std::mutex> guard(SignalLock());
    if (fd_ < 0) return 6;
    if (!signalled_) return 0;  // only Post makes the descriptor readable
    signalled_ = false;
    uint64_t value = 0;
    if (read(fd_, &value, sizeof value) == sizeof value) return 0;
    return errno == EAGAIN ? 0 : 6;  // EAGAIN: was not set
}

bool EventClass::IsSet() const {
    std::lock_guard<std::mutex> guard(SignalLock());
    return signalled_;
}

int EventClass::Wait(int ms) {
    const int result = PollWaitOne(fd_, ms);
    if (result == 3) MarkWoken();
    return result;
}
