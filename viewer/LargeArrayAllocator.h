#pragma once

#include <cstddef>
#include <new>

// Memory for an array of bytes: of 2 MB and more in huge pages where the
// system offers them. Null when there is none.
void* AllocateLargeArray(size_t bytes);
void FreeLargeArray(void* memory);

// Gives large arrays their memory in huge pages: a million rows then fault in
// a few dozen pages, not twelve thousand, and a fault of a fresh page costs
// far more than using it.
template <typename T>
class LargeArrayAllocator {
public:
    using value_type = T;

    LargeArrayAllocator() = default;
    template <typename U>
    LargeArrayAllocator(const LargeArrayAllocator<U>& /*other*/) {}

    T* allocate(size_t count) {
        void* memory = AllocateLargeArray(count * sizeof(T));
        if (memory == nullptr) throw std::bad_alloc();
        return static_cast<T*>(memory);
    }
    void deallocate(T* memory, size_t /*count*/) { FreeLargeArray(memory); }

    friend bool operator==(const LargeArrayAllocator&, const LargeArrayAllocator&) { return true; }
};
