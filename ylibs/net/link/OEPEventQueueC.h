#pragma once

#include <cstdint>
#include <deque>
#include <mutex>

#include "foundation/EventClass.h"

// A first-in first-out queue that is itself a manual-reset event, set while
// it holds anything. Unlike EventQueueC it lets the owner look at the oldest
// entry without taking it, and search the entries.
template <typename T>
class OEPEventQueueC : public EventClass {
public:
    explicit OEPEventQueueC(uintptr_t key) : EventClass(key) {}

    bool Put(const T& value) {
        std::lock_guard<std::mutex> guard(lock_);
        items_.push_back(value);
        Post();
        return true;
    }

    bool Get(T* out) {
        std::lock_guard<std::mutex> guard(lock_);
        if (items_.empty()) {
            Clear();
            return false;
        }
        if (out) *out = items_.front();
        items_.pop_front();
        if (items_.empty()) Clear();
        return true;
    }

    bool Peek(T* out) const {
        std::lock_guard<std::mutex> guard(lock_);
        if (items_.empty()) return false;
        *out = items_.front();
        return true;
    }

    // Takes the oldest entry only when it equals value.
    bool GetIfOldest(const T& value) {
        std::lock_guard<std::mutex> guard(lock_);
        if (items_.empty() || !(items_.front() == value)) return false;
        items_.pop_front();
        if (items_.empty()) Clear();
        return true;
    }

    template <typename P>
    bool Contains(P predicate) const {
        std::lock_guard<std::mutex> guard(lock_);
        for (const T& item : items_)
            if (predicate(item)) return true;
        return false;
    }

    void Drop() {
        std::lock_guard<std::mutex> guard(lock_);
        items_.clear();
        Clear();
    }

    int Count() const {
        std::lock_guard<std::mutex> guard(lock_);
        return static_cast<int>(items_.size());
    }

private:
    mutable std::mutex lock_;
    std::deque<T> items_;
};
