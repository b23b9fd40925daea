#pragma once

#include <cstdint>

#include "foundation/BasicSemClass.h"

// Manual-reset event, not signalled at first; readable descriptor while set.
class EventClass : public BasicSemClass {
public:
    // The key is the object's own address.
    EventClass();
    explicit EventClass(uintptr_t key);
    ~EventClass() override;

    int GetHandle() const override { return fd_; }

    // 0, or 6 when the kernel call fails. A post to a set event makes no kernel call.
    int Post();
    int Clear();
    // 3 when set, 2 on time-out, 6 when the wait fails.
    int Wait(int ms);
    // Whether the event is set, without a kernel call.
    bool IsSet() const;

private:
    int fd_;
    bool signalled_ = false;  // under SignalLock(): the descriptor was made readable since the last Clear
};
