#pragma once

#include <cstdint>

#include "foundation/CriticalSectionClass.h"
#include "foundation/EventClass.h"
#include "foundation/LockedListC.h"

// FIFO of small plain values that is itself a manual-reset event, set while
// the queue holds anything. Any thread may Put; the owner Gets after a wait.
// Elements are copied; what they point to belongs to the receiver.
template <typename T>
class EventQueueC : public EventClass {
public:
    // The key is the queue's own address.
    EventQueueC() = default;
    explicit EventQueueC(uintptr_t key) : EventClass(key) {}

    // False when no node could be allocated; the queue is then unchanged.
    virtual bool Put(const T& value) {
        CriticalSectionGuardC guard(list_.Lock());
        if (!list_.Add(value)) return false;
        ++count_;
        if (count_ > highWater_) highWater_ = count_;
        EventClass::Post();
        return true;
    }

    // As Put, but the queue is signalled only by a later Put or Announce: a
    // producer of many elements wakes the receiver once. The number of
    // elements now held; 0 when no node could be allocated.
    int PutUnannounced(const T& value) {
        CriticalSectionGuardC guard(list_.Lock());
        if (!list_.Add(value)) return 0;
        ++count_;
        if (count_ > highWater_) highWater_ = count_;
        return count_;
    }

    // Signals the queue when it holds anything.
    void Announce() {
        CriticalSectionGuardC guard(list_.Lock());
        if (count_ > 0) EventClass::Post();
    }

    // The oldest element; false when the queue is empty.
    virtual bool Get(T& out) {
        CriticalSectionGuardC guard(list_.Lock());
        if (count_ == 0) {
            EventClass::Clear();
            return false;
        }
        out = list_.Oldest()->value;
        list_.RemoveOldest();
        if (--count_ == 0) EventClass::Clear();
        return true;
    }

    // Drops every element.
    virtual void Clear() {
        CriticalSectionGuardC guard(list_.Lock());
        T dropped;
        while (count_ > 0) Get(dropped);
    }

    int Count() const {
        CriticalSectionGuardC guard(list_.Lock());
        return count_;
    }

    int HighWaterMark() const {
        CriticalSectionGuardC guard(list_.Lock());
        return highWater_;
    }

private:
    mutable LockedListC<T> list_;
    int count_ = 0;
    int highWater_ = 0;
};
