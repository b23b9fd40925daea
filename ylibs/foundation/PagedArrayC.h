#pragma once

#include <cstring>
#include <new>
#include <type_traits>

// Sparse array of owned heap elements in pages of 128 slots. Pages never
// move, so element addresses stay valid while the table grows.
template <typename T>
class PagedArrayC {
public:
    static constexpr int kPageSlots = 128;

    PagedArrayC() = default;

    // A new element, copy-constructed, at every used index of other.
    PagedArrayC(const PagedArrayC& other)
        requires std::is_copy_constructible_v<T>
    {
        CopyFrom(other);
    }

    // Removes every element, then copies other as the copy constructor does.
    PagedArrayC& operator=(const PagedArrayC& other)
        requires std::is_copy_constructible_v<T>
    {
        if (this == &other) return *this;
        for (int i = NextUsed(-1); i >= 0; i = NextUsed(i)) Remove(i);
        CopyFrom(other);
        return *this;
    }

    ~PagedArrayC() {
        for (int p = 0; p < pageCount_; ++p) {
            for (int s = 0; s < kPageSlots; ++s) delete pages_[p][s];
            delete[] pages_[p];
        }
        delete[] pages_;
    }

    // Element at i; with create an empty slot gets a new default element
    // (never for a type that cannot be default-made: the slot stays empty).
    // Null for an empty slot without create, or when memory runs out.
    T* At(int i, bool create = false) {
        if (i >= 0 && i / kPageSlots < pageCount_) {
            T* element = pages_[i / kPageSlots][i % kPageSlots];
            if (element || !create) return element;
        }
        return GrowAndAt(i, create);
    }

    // Element at i for reading; null for an empty slot or beyond the pages.
    const T* Get(int i) const {
        T* const* slot = Slot(i);
        return slot ? *slot : nullptr;
    }

    // Stores element at i, deleting the element that was there; a null element
    // empties the slot. False for a negative i or when no page could be made:
    // element then stays the caller's.
    bool Adopt(int i, T* element) {
        if (i < 0) return false;
        const int page = i / kPageSlots;
        if (page >= pageCount_ && !Grow(page + 1 - pageCount_)) return false;
        T*& slot = pages_[page][i % kPageSlots];
        if (slot == element) return true;
        if (element == nullptr) {
            Remove(i);
            return true;
        }
        if (slot == nullptr) {
            ++count_;
            if (i > highest_) highest_ = i;
        }
        delete slot;
        slot = element;
        return true;
    }

    // Empties slot i without deleting its element, which becomes the caller's;
    // null for an empty slot.
    T* Release(int i) {
        T** slot = Slot(i);
        if (!slot || !*slot) return nullptr;
        T* element = *slot;
        *slot = nullptr;
        --count_;
        while (highest_ >= 0 && !*Slot(highest_)) --highest_;
        return element;
    }

    bool Remove(int i) {
        T* element = Release(i);
        delete element;
        return element != nullptr;
    }

    // Smallest used index above i, or -1.
    int NextUsed(int i) const {
        for (int j = i < 0 ? 0 : i + 1; j <= highest_; ++j)
            if (*Slot(j)) return j;
        return -1;
    }

    // Largest used index below i; a negative or too high i starts at the highest used index.
    int PrevUsed(int i) const {
        const int start = (i < 0 || i > highest_) ? highest_ : i - 1;
        for (int j = start; j >= 0; --j)
            if (*Slot(j)) return j;
        return -1;
    }

    // Adds n empty pages; false when nothing was added.
    bool Grow(int n) {
        if (n <= 0 || n > kMaxPages - pageCount_) return false;
        const int needed = pageCount_ + n;
        if (needed > tableSize_) {
            // The table of page pointers doubles, so filling an array index by
            // index copies it a logarithmic number of times.
            int size = tableSize_ > 0 ? tableSize_ : 8;
            while (size < needed) size = size > kMaxPages / 2 ? kMaxPages : size * 2;
            T*** table = new (std::nothrow) T**[size];
            if (!table) return false;
            if (pageCount_) std::memcpy(table, pages_, pageCount_ * sizeof(T**));
            delete[] pages_;
            pages_ = table;
            tableSize_ = size;
        }
        for (int p = pageCount_; p < needed; ++p) {
            pages_[p] = new (std::nothrow) T*[kPageSlots]();
            if (!pages_[p]) {
                for (int q = pageCount_; q < p; ++q) delete[] pages_[q];
                return false;
            }
        }
        pageCount_ = needed;
        return true;
    }

    int Count() const { return count_; }
    int HighestUsed() const { return highest_; }
    int PageCount() const { return pageCount_; }

private:
    // Enough pages for every non-negative int index.
    static constexpr int kMaxPages = (0x7fffffff / kPageSlots) + 1;

    // At for an index beyond the pages or an empty slot to fill: kept out of
    // line so that the common read stays small.
    [[gnu::noinline]] T* GrowAndAt(int i, bool create) {
        if (i < 0) return nullptr;
        const int page = i / kPageSlots;
        if (page >= pageCount_ && !Grow(page + 1 - pageCount_)) return nullptr;
        T*& slot = pages_[page][i % kPageSlots];
        if constexpr (std::is_default_constructible_v<T>) {
            if (!slot && create) {
                slot = new (std::nothrow) T();
                if (!slot) return nullptr;
                ++count_;
                if (i > highest_) highest_ = i;
            }
        }
        return slot;
    }

    // Used by the copy operations on an array without elements.
    void CopyFrom(const PagedArrayC& other) {
        for (int i = other.NextUsed(-1); i >= 0; i = other.NextUsed(i)) {
            T* element = new (std::nothrow) T(*other.pages_[i / kPageSlots][i % kPageSlots]);
            if (element && !Adopt(i, element)) delete element;
        }
    }

    // The slot of index i, or null beyond the pages.
    T** Slot(int i) const {
        if (i < 0 || i / kPageSlots >= pageCount_) return nullptr;
        return &pages_[i / kPageSlots][i % kPageSlots];
    }

    int pageCount_ = 0;
    int tableSize_ = 0;  // page pointers the table has room for
    T*** pages_ = nullptr;
    int highest_ = -1;
    int count_ = 0;
};
