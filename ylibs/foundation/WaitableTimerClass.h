#pragma once

#include <cstdint>

#include "foundation/BasicSemClass.h"
#include "foundation/CriticalSectionClass.h"

// One-shot timer on the monotonic clock; stays signalled after it fired
// until the next Start or Stop.
class WaitableTimerClass : public BasicSemClass {
public:
    explicit WaitableTimerClass(uintptr_t key);
    ~WaitableTimerClass() override;

    int GetHandle() const override { return fd_; }

    // Fires once, ms milliseconds from now; 0, or 6 (no timer, ms <= 0, arming failed).
    int Start(int ms);
    // Disarms and clears the signalled state; 0 or 6.
    int Stop();

private:
    int fd_;
    CriticalSectionClass lock_;
};
