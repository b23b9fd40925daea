#pragma once

#include <atomic>
#include <cstdint>

#include "foundation/CriticalSectionClass.h"
#include "foundation/EventClass.h"
#include "foundation/LockedListC.h"

// FIFO of small plain values that is itself a manual-reset event, set while
// the queue holds anything. Any thread may Put; the owner Gets after a wait,
// or looks at the oldest element (Peek) before it takes it. Elements are
// copied; what they point to belongs to the receiver.
template <typename T>
class EventQueueC : public EventClass {
public:
    // The key is the queue's own address.
    EventQueueC() = default;
    explicit EventQueueC(uintptr_t key) : EventClass(key) {}

    // False when no node could be allocated; the queue is then unchanged.
    // The event is set after the lock is left, so that the woken receiver
    // does not queue on it; a receiver that takes the element first may then
    // find the queue empty once. A Put that leaves the queue non-empty sets
    // the event after the last Clear that saw it empty.
    virtual bool Put(const T& value) {
        {
            CriticalSectionGuardC guard(list_.Lock());
            if (!list_.Add(value)) return false;
            ++count_;
            if (count_ > highWater_) highWater_ = count_;
        }
        EventClass::Post();
        return true;
    }

    // As Put, copies times under one lock, but the queue is signalled only by
    // a later Put or Announce: a producer of many elements wakes the receiver
    // once. The number of elements now held; 0 when not one node could be
    // allocated.
    int PutUnannounced(const T& value, int copies) {
        CriticalSectionGuardC guard(list_.Lock());
        int added = 0;
        while (added < copies && list_.Add(value)) ++added;
        if (added == 0) return 0;
        count_ += added;
        if (count_ > highWater_) highWater_ = count_;
        return count_;
    }

    // The count values, oldest first, under one lock and unannounced; the
    // number put (fewer when nodes ran out).
    int PutManyUnannounced(const T* values, int count) {
        CriticalSectionGuardC guard(list_.Lock());
        int added = 0;
        while (added < count && list_.Add(values[added])) ++added;
        count_ += added;
        if (count_ > highWater_) highWater_ = count_;
        return added;
    }

    // Signals the queue when it holds anything.
    void Announce() {
        if (count_.load(std::memory_order_acquire) > 0) EventClass::Post();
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

    // The oldest element, left queued; false when the queue is empty.
    bool Peek(T& out) const {
        CriticalSectionGuardC guard(list_.Lock());
        if (count_ == 0) return false;
        out = list_.Oldest()->value;
        return true;
    }

    // Drops the oldest element; false when the queue is empty.
    bool DropOldest() {
        T dropped;
        return Get(dropped);
    }

    // Takes the oldest element only when it equals value.
    bool GetIfOldest(const T& value) {
        CriticalSectionGuardC guard(list_.Lock());
        if (count_ == 0 || !(list_.Oldest()->value == value)) return false;
        T taken;
        return Get(taken);
    }

    // Whether any element satisfies predicate, looked at oldest first.
    template <typename P>
    bool Contains(P predicate) const {
        CriticalSectionGuardC guard(list_.Lock());
        for (auto* node = list_.Oldest(); node != nullptr; node = node->newer) {
            if (predicate(node->value)) return true;
        }
        return false;
    }

    // Up to max of the oldest elements into out, oldest first, under one
    // lock; the number taken.
    int Take(T* out, int max) {
        CriticalSectionGuardC guard(list_.Lock());
        int taken = 0;
        for (; taken < max && count_ > 0; ++taken, --count_) {
            out[taken] = list_.Oldest()->value;
            list_.RemoveOldest();
        }
        if (count_ == 0) EventClass::Clear();
        return taken;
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

    // Without the lock, for a receiver that polls between its waits: an
    // element put just now may be missed, never one put before the receiver's
    // last wake-up.
    bool LooksEmpty() const { return count_.load(std::memory_order_acquire) == 0; }

    int HighWaterMark() const {
        CriticalSectionGuardC guard(list_.Lock());
        return highWater_;
    }

protected:
    // The event may be set after the element that set it was taken: an
    // empty queue's wake-up is cleared and the wait goes on.
    bool ConfirmWake() override {
        CriticalSectionGuardC guard(list_.Lock());
        if (count_ > 0) return true;
        EventClass::Clear();
        return false;
    }

private:
    mutable LockedListC<T> list_;
    std::atomic<int> count_ = 0;  // changed under the lock only
    int highWater_ = 0;
};
