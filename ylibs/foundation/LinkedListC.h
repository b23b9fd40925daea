#pragma once

#include <new>
#include <type_traits>

#include "foundation/StringC.h"

// Singly walked list of values: iteration and positions run from the newest
// node (position 0) to the oldest. Not locked; see LockedListC.
template <typename T>
class LinkedListC {
public:
    struct Node {
        T value;
        Node* next;   // next older node
        Node* newer;  // next newer node, so the oldest one is dropped at once
    };

    LinkedListC() = default;
    LinkedListC(const LinkedListC&) = delete;
    LinkedListC& operator=(const LinkedListC&) = delete;
    ~LinkedListC() { Clear(); }

    // False when no node could be allocated.
    bool Add(const T& value) {
        Node* node = NewNode(value);
        if (!node) return false;
        if (newest_) newest_->newer = node;
        newest_ = node;
        if (!oldest_) oldest_ = node;
        ++count_;
        // Every position moved by one: restart any walk by position.
        cachePos_ = 0;
        cacheNode_ = newest_;
        return true;
    }

    bool RemoveOldest() {
        Node* old = oldest_;
        if (!old) return false;
        oldest_ = old->newer;
        if (oldest_) oldest_->next = nullptr;
        else newest_ = nullptr;
        if (cursor_ == old) cursor_ = nullptr;
        if (cacheNode_ == old) {
            cachePos_ = 0;
            cacheNode_ = newest_;
        }
        FreeNode(old);
        --count_;
        return true;
    }

    // Unlinks the newest node that holds the value; false when none does.
    bool Remove(const T& value) {
        Node* node = newest_;
        while (node && !(node->value == value)) node = node->next;
        if (!node) return false;
        if (node->newer) node->newer->next = node->next;
        else newest_ = node->next;
        if (node->next) node->next->newer = node->newer;
        else oldest_ = node->newer;
        if (cursor_ == node) cursor_ = node->next;
        // Positions behind it moved: restart any walk by position.
        cachePos_ = 0;
        cacheNode_ = newest_;
        FreeNode(node);
        --count_;
        return true;
    }

    // Newest node; the cursor moves to the next older one.
    Node* First() {
        cursor_ = newest_ ? newest_->next : nullptr;
        return newest_;
    }

    // Node at the cursor, then the cursor moves on; null at the end.
    Node* Next() {
        Node* node = cursor_;
        if (node) cursor_ = node->next;
        return node;
    }

    // Node at position p from the newest (0); a walk by increasing p is linear.
    Node* NodeAt(int p) {
        Node* node = nullptr;
        if (p == cachePos_ + 1 && p > 1) {
            node = cacheNode_ ? cacheNode_->next : nullptr;
        } else if (p >= 0) {
            node = newest_;
            for (int i = 0; i < p && node; ++i) node = node->next;
        }
        cachePos_ = p;
        cacheNode_ = node;
        return node;
    }

    bool Contains(const char* text) const
        requires std::is_same_v<T, StringC>
    {
        for (Node* node = newest_; node; node = node->next)
            if (node->value == text) return true;
        return false;
    }

    void Clear() {
        while (newest_) {
            Node* node = newest_;
            newest_ = node->next;
            delete node;
        }
        while (spare_) {
            Node* node = spare_;
            spare_ = node->next;
            delete node;
        }
        spareCount_ = 0;
        count_ = 0;
        cursor_ = nullptr;
        cachePos_ = 0;
        cacheNode_ = nullptr;
        oldest_ = nullptr;
    }

    int Count() const { return count_; }
    Node* Newest() const { return newest_; }
    Node* Oldest() const { return oldest_; }

private:
    // Nodes of plain values taken from the oldest end are kept for reuse, so
    // that a queue between two threads allocates nothing once it is warm.
    static constexpr bool kReusesNodes = std::is_trivially_copyable_v<T>;
    static constexpr int kSpareLimit = 64;

    Node* NewNode(const T& value) {
        if constexpr (kReusesNodes) {
            if (Node* node = spare_) {
                spare_ = node->next;
                --spareCount_;
                *node = Node{value, newest_, nullptr};
                return node;
            }
        }
        return new (std::nothrow) Node{value, newest_, nullptr};
    }

    void FreeNode(Node* node) {
        if (kReusesNodes && spareCount_ < kSpareLimit) {
            node->next = spare_;
            spare_ = node;
            ++spareCount_;
            return;
        }
        delete node;
    }

    int count_ = 0;
    Node* cursor_ = nullptr;
    int cachePos_ = 0;
    Node* cacheNode_ = nullptr;
    Node* oldest_ = nullptr;
    Node* newest_ = nullptr;
    Node* spare_ = nullptr;
    int spareCount_ = 0;
};
