#pragma once

#include <cstring>
#include <new>

// Sparse array of owned heap elements in pages of 128 slots. Pages never
// move, so element addresses stay valid while the table grows.
template <typename T>
class PagedArrayC {
public:
    static constexpr int kPageSlots = 128;

    PagedArrayC() = default;
    PagedArrayC(const PagedArrayC&) = delete;
    PagedArrayC& operator=(const PagedArrayC&) = delete;

    ~PagedArrayC() {
        for (int p = 0; p < pageCount_; ++p) {
            for (int s = 0; s < kPageSlots; ++s) delete pages_[p][s];
            delete[] pages_[p];
        }
        delete[] pages_;
    }

    // Element at i; with create an empty slot gets a new default element.
    // Null for an empty slot without create, or when memory runs out.
    T* At(int i, bool create = false) {
        if (i >= 0 && i / kPageSlots < pageCount_) {
            T* element = pages_[i / kPageSlots][i % kPageSlots];
            if (element || !create) return element;
        }
        return GrowAndAt(i, create);
    }

    bool Remove(int i) {
        T** slot = Slot(i);
        if (!slot || !*slot) return false;
        delete *slot;
        *slot = nullptr;
        --count_;
        while (highest_ >= 0 && !*Slot(highest_)) --highest_;
        return true;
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
        if (n <= 0) return false;
        T*** table = new (std::nothrow) T**[pageCount_ + n];
        if (!table) return false;
        if (pageCount_) std::memcpy(table, pages_, pageCount_ * sizeof(T**));
        for (int p = 0; p < n; ++p) {
            table[pageCount_ + p] = new (std::nothrow) T*[kPageSlots]();
            if (!table[pageCount_ + p]) {
                for (int q = 0; q < p; ++q) delete[] table[pageCount_ + q];
                delete[] table;
                return false;
            }
        }
        delete[] pages_;
        pages_ = table;
        pageCount_ += n;
        return true;
    }

    int Count() const { return count_; }
    int HighestUsed() const { return highest_; }
    int PageCount() const { return pageCount_; }

private:
    // At for an index beyond the pages or an empty slot to fill: kept out of
    // line so that the common read stays small.
    [[gnu::noinline]] T* GrowAndAt(int i, bool create) {
        if (i < 0) return nullptr;
        const int page = i / kPageSlots;
        if (page >= pageCount_ && !Grow(page + 1 - pageCount_)) return nullptr;
        T*& slot = pages_[page][i % kPageSlots];
        if (!slot && create) {
            slot = new (std::nothrow) T();
            if (!slot) return nullptr;
            ++count_;
            if (i > highest_) highest_ = i;
        }
        return slot;
    }

    // The slot of index i, or null beyond the pages.
    T** Slot(int i) const {
        if (i < 0 || i / kPageSlots >= pageCount_) return nullptr;
        return &pages_[i / kPageSlots][i % kPageSlots];
    }

    int pageCount_ = 0;
    T*** pages_ = nullptr;
    int highest_ = -1;
    int count_ = 0;
};
