#include "foundation/EventClass.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

EventClass::EventClass() = default;

EventClass::EventClass(uintptr_t key) : BasicSemClass(key) {}

EventClass::~EventClass() { LeaveAllSets(); }

EventClass::DescriptorC::~DescriptorC() { close(fd); }

// No kernel call is made under the lock, so a waiter woken by the write does
// not queue on it; after the write nothing of the event is touched, since the
// woken waiter may destroy it. A Clear between the flag and the write leaves
// that write owed: it makes the descriptor readable while the event is clear,
// and the waiter it wakes drains it (ConfirmWake) and waits on.
int EventClass::Post() {
    std::shared_ptr<const DescriptorC> descriptor;
    {
        std::lock_guard<AdaptiveMutexC> guard(SignalLock());
        if (signalled_) return 0;
        signalled_ = true;
        MarkSignalled();  // before the unlock: a waiter may see the flag once the lock is left
        if (waiter_.load(std::memory_order_relaxed) == std::this_thread::get_id()) {
            local_ = true;
            return 0;
        }
        descriptor = descriptor_;
        if (descriptor) ++written_;
    }
    if (!descriptor) return 0;  // made readable when it is made
    const uint64_t one = 1;
    // EAGAIN: the counter is as high as it goes, still readable.
    return write(descriptor->fd, &one, sizeof one) == sizeof one || errno == EAGAIN ? 0 : 6;
}

int EventClass::Clear() {
    std::lock_guard<AdaptiveMutexC> guard(SignalLock());
    if (!signalled_ && written_ == drained_) return 0;  // only Post makes the descriptor readable
    signalled_ = false;
    local_ = false;
    if (written_ == drained_) return 0;
    return fd_ < 0 || Drain() ? 0 : 6;
}

void EventClass::NoteWaiter() { waiter_.store(std::this_thread::get_id(), std::memory_order_relaxed); }

bool EventClass::ConfirmWake() {
    std::lock_guard<AdaptiveMutexC> guard(SignalLock());
    if (signalled_) return true;
    if (fd_ >= 0) Drain();
    return false;
}

// Under the lock: takes what the writes so far left in the descriptor;
// EAGAIN means nothing was there.
bool EventClass::Drain() {
    uint64_t value = 0;
    if (read(fd_, &value, sizeof value) == sizeof value) {
        drained_ += value;
        return true;
    }
    return errno == EAGAIN;
}

int EventClass::GetHandle() const {
    const int made = fd_.load(std::memory_order_acquire);
    if (made >= 0) return made;
    std::lock_guard<AdaptiveMutexC> guard(SignalLock());
    if (!descriptor_) {
        const int fd = eventfd(signalled_ ? 1 : 0, EFD_NONBLOCK | EFD_CLOEXEC);
        if (fd < 0) return -1;
        descriptor_ = std::make_shared<const DescriptorC>(fd);
        if (signalled_) ++written_;
        local_ = false;
        fd_.store(fd, std::memory_order_release);
    }
    return fd_;
}

bool EventClass::IsSet() const {
    std::lock_guard<AdaptiveMutexC> guard(SignalLock());
    return signalled_;
}

bool EventClass::MayBeReadable() const {
    std::lock_guard<AdaptiveMutexC> guard(SignalLock());
    return signalled_ || written_ != drained_;
}

int EventClass::Wait(int ms) {
    NoteWaiter();
    if (SignalledLocally() && ConfirmWake()) return 3;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms < 0 ? 0 : ms);
    for (;;) {
        const int result = PollWaitOne(GetHandle(), ms < 0 ? ms : MsUntil(deadline));
        if (result != 3) return result;
        MarkWoken();
        if (ConfirmWake()) return result;
    }
}
