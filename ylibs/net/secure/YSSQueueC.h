#pragma once

#include <cstdint>

#include "foundation/CriticalSectionClass.h"
#include "foundation/EventClass.h"
#include "foundation/LockedListC.h"

// First-in first-out queue of values under its own lock, with a count and a
// high-water mark. It is a manual-reset event, set while it holds anything,
// so a thread can wait on it; Peek lets the owner look before it takes.
template <typename T>
class YSSQueueC : public EventClass {
public:
    explicit YSSQueueC(uintptr_t key) : EventClass(key) {}
    YSSQueueC() = default;

    // False, unchanged, when no node can be allocated.
    bool Put(const T& value) {
        CriticalSectionGuardC guard(list_.Lock());
        if (!list_.Add(value)) return false;
        if (++count_ > highWater_) highWater_ = count_;
        Post();
        return true;
    }

    bool Get(T& out) {
        CriticalSectionGuardC guard(list_.Lock());
        if (!Peek(out)) return false;
        list_.RemoveOldest();
        if (--count_ == 0) EventClass::Clear();
        return true;
    }

    // The oldest value, left queued; false when empty.
    bool Peek(T& out) {
        CriticalSectionGuardC guard(list_.Lock());
        auto* oldest = list_.Oldest();
        if (oldest == nullptr) {
            EventClass::Clear();
            return false;
        }
        out = oldest->value;
        return true;
    }

    // Drops the oldest value; false when empty.
    bool Drop() {
        T dropped;
        return Get(dropped);
    }

    void Clear() {
        CriticalSectionGuardC guard(list_.Lock());
        list_.Clear();
        count_ = 0;
        EventClass::Clear();
    }

    int Count() {
        CriticalSectionGuardC guard(list_.Lock());
        return count_;
    }

    int HighWaterMark() {
        CriticalSectionGuardC guard(list_.Lock());
        return highWater_;
    }

private:
    LockedListC<T> list_;  // newest first
    int count_ = 0;
    int highWater_ = 0;
};
