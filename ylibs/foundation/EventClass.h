#pragma once

#include <cstdint>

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

private:
    bool Drain();

    mutable std::atomic<int> fd_{-1};  // made under SignalLock(), then never changed
    // Under SignalLock(): set since the last Clear, and posts between their
    // flag and the end of their write.
    bool signalled_ = false;
    int writing_ = 0;
};
