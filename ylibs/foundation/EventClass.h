#pragma once

#include <cstdint>
#include <memory>
#include <thread>

#include "foundation/BasicSemClass.h"

// Manual-reset event, not signalled at first; readable descriptor while set.
// The descriptor is made when it is first asked for (a wait, or a wait set):
// an event nobody waits on, such as a queue read only after other wake-ups,
// costs no kernel call.
class EventClass : public BasicSemClass {
public:
    // The key is the object's own address.
    EventClass();
    explicit EventClass(uintptr_t key);
    ~EventClass() override;

    // -1 when no descriptor can be made.
    int GetHandle() const override;

    // 0, or 6 when the kernel call fails. A post to a set event makes no kernel call.
    int Post();
    int Clear();
    // 3 when set, 2 on time-out, 6 when the wait fails.
    int Wait(int ms);
    // Whether the event is set, without a kernel call.
    bool IsSet() const;
    // Whether its descriptor may be readable: set, or a post's write that
    // came after a Clear not yet drained. A waiter that polls the descriptor
    // itself and finds nothing to do clears the event when this holds.
    bool MayBeReadable() const;

protected:
    bool ConfirmWake() override;
    void NoteWaiter() override;
    bool SignalledLocally() const override { return local_.load(std::memory_order_acquire); }

private:
    // The descriptor, closed by whoever lets go of it last: a post writes
    // through its own hold, so a waiter it woke may destroy the event at once.
    struct DescriptorC {
        explicit DescriptorC(int descriptor) : fd(descriptor) {}
        ~DescriptorC();
        DescriptorC(const DescriptorC&) = delete;
        DescriptorC& operator=(const DescriptorC&) = delete;
        const int fd;
    };

    bool Drain();

    mutable std::shared_ptr<const DescriptorC> descriptor_;  // made under SignalLock()
    mutable std::atomic<int> fd_{-1};                        // its number, once made
    // Under SignalLock(): set since the last Clear; writes made to the
    // descriptor and writes taken out of it again.
    bool signalled_ = false;
    // The thread that waits on the event, and whether that thread set it
    // itself: it is not in a wait then, and looks at the flag before its next
    // one, so the descriptor is not written. One thread waits on an event.
    std::atomic<std::thread::id> waiter_{};
    mutable std::atomic<bool> local_{false};
    mutable uint64_t written_ = 0;
    uint64_t drained_ = 0;
};
