#pragma once

#include <memory>
#include <new>
#include <vector>

// Owning list of pointers at 1-based positions, with gaps allowed. It starts
// with room for 32 and doubles when a position reaches its end.
template <typename T>
class DbArrayC {
public:
    static constexpr int kInitialCapacity = 32;

    DbArrayC() : items_(kInitialCapacity) {}

    // Both take the item only when they return true.
    bool Add(T* item) { return SetAt(count_ + 1, item); }
    // Refuses null, position 0, a position beyond the (doubled) capacity and
    // an occupied position.
    bool SetAt(int position, T* item) {
        if (item == nullptr || position < 1) return false;
        if (position + 1 > Capacity() && !Grow()) return false;
        if (position > Capacity() || items_[position - 1]) return false;
        items_[position - 1].reset(item);
        ++count_;
        return true;
    }
    // Null outside 1..capacity and at a gap.
    T* Get(int position) const {
        if (position < 1 || position > Capacity()) return nullptr;
        return items_[position - 1].get();
    }
    int Count() const { return count_; }
    int Capacity() const { return static_cast<int>(items_.size()); }
    // Deletes every item; the capacity stays.
    void Clear() {
        for (auto& item : items_) item.reset();
        count_ = 0;
    }

private:
    bool Grow() {
        try {
            items_.resize(items_.size() * 2);
            return true;
        } catch (const std::bad_alloc&) {
            return false;
        }
    }

    std::vector<std::unique_ptr<T>> items_;
    int count_ = 0;
};
