#pragma once

#include <deque>
#include <mutex>

// First-in first-out list of small records under its own lock, with a count
// and the highest count it reached.
template <typename T>
class OEPLockedFifoC {
public:
    void Put(const T& value) {
        std::lock_guard<std::mutex> guard(lock_);
        items_.push_back(value);
        if (static_cast<int>(items_.size()) > highWater_) highWater_ = static_cast<int>(items_.size());
    }

    // Takes the oldest record; false when there is none.
    bool Get(T* out) {
        std::lock_guard<std::mutex> guard(lock_);
        if (items_.empty()) return false;
        if (out) *out = items_.front();
        items_.pop_front();
        return true;
    }

    bool Peek(T* out) const {
        std::lock_guard<std::mutex> guard(lock_);
        if (items_.empty()) return false;
        *out = items_.front();
        return true;
    }

    template <typename P>
    bool Contains(P predicate) const {
        std::lock_guard<std::mutex> guard(lock_);
        for (const T& item : items_)
            if (predicate(item)) return true;
        return false;
    }

    void Clear() {
        std::lock_guard<std::mutex> guard(lock_);
        items_.clear();
    }

    int Count() const {
        std::lock_guard<std::mutex> guard(lock_);
        return static_cast<int>(items_.size());
    }

    int HighWater() const {
        std::lock_guard<std::mutex> guard(lock_);
        return highWater_;
    }

private:
    mutable std::mutex lock_;
    std::deque<T> items_;
    int highWater_ = 0;
};
