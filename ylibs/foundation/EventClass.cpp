#include "foundation/EventClass.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>

EventClass::EventClass() = default;

EventClass::EventClass(uintptr_t key) : BasicSemClass(key) {}

EventClass::~EventClass() {
    LeaveAllSets();
    if (fd_ >= 0) close(fd_);
}

// No kernel call is made under the lock: a waiter woken by the write finds
// it free. A Clear between the flag and the write leaves the descriptor
// readable for a moment; the post drains it again, and a Clear meanwhile
// drains it too, so a cleared event is never left readable.
int EventClass::Post() {
    int fd = -1;
    {
        std::lock_guard<AdaptiveMutexC> guard(SignalLock());
        if (signalled_) return 0;
        signalled_ = true;
        MarkSignalled();
        fd = fd_;
        if (fd < 0) return 0;  // made readable when it is made
        ++writing_;
    }
    const uint64_t one = 1;
    // EAGAIN: the counter is as high as it goes, still readable.
    const bool failed = write(fd, &one, sizeof one) != sizeof one && errno != EAGAIN;
    std::lock_guard<AdaptiveMutexC> guard(SignalLock());
    --writing_;
    if (failed) signalled_ = false;
    if (!signalled_) Drain();
    return failed ? 6 : 0;
}

int EventClass::Clear() {
    std::lock_guard<AdaptiveMutexC> guard(SignalLock());
    if (!signalled_ && writing_ == 0) return 0;  // only Post makes the descriptor readable
    signalled_ = false;
    return fd_ < 0 || Drain() ? 0 : 6;
}

// Under the lock: the descriptor no longer readable; EAGAIN means it was not.
bool EventClass::Drain() {
    uint64_t value = 0;
    return read(fd_, &value, sizeof value) == sizeof value || errno == EAGAIN;
}

int EventClass::GetHandle() const {
    const int made = fd_.load(std::memory_order_acquire);
    if (made >= 0) return made;
    std::lock_guard<AdaptiveMutexC> guard(SignalLock());
    if (fd_ < 0) fd_ = eventfd(signalled_ ? 1 : 0, EFD_NONBLOCK | EFD_CLOEXEC);
    return fd_;
}

bool EventClass::IsSet() const {
    std::lock_guard<AdaptiveMutexC> guard(SignalLock());
    return signalled_;
}

int EventClass::Wait(int ms) {
    const int result = PollWaitOne(GetHandle(), ms);
    if (result == 3) MarkWoken();
    return result;
}
