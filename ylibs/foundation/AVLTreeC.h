#pragma once

#include <cstdint>

// Root of the objects an AVLTreeC can delete when it is cleared.
class AVLElementC {
public:
    virtual ~AVLElementC() = default;
};

// A tree node; deleting it never deletes its element.
class AVLNodeC {
public:
    explicit AVLNodeC(AVLElementC* e) : element(e) {}
    virtual ~AVLNodeC() = default;

    AVLElementC* element;
    int16_t balance = 0;  // -1 left higher, 0 even, +1 right higher
    AVLNodeC* left = nullptr;
    AVLNodeC* right = nullptr;
};

// Height-balanced search tree of element pointers with a cursor.
// The base keys an element by its address; derived classes override Key and Compare.
class AVLTreeC {
public:
    AVLTreeC() = default;
    AVLTreeC(const AVLTreeC&) = delete;
    AVLTreeC& operator=(const AVLTreeC&) = delete;
    virtual ~AVLTreeC();

    virtual uintptr_t Key(const AVLElementC* element) const;
    virtual int Compare(uintptr_t a, uintptr_t b) const;

    // 1, or 0 when no node could be allocated. An equal key is replaced.
    int Insert(AVLElementC* element);
    // Moves the cursor to the element with the key (null when absent) and returns it.
    AVLElementC* Find(uintptr_t key);
    bool Contains(uintptr_t key) { return Find(key) != nullptr; }
    AVLElementC* Current() const { return cursor_ ? cursor_->element : nullptr; }
    bool First();
    bool Last();
    // 0: next larger element, 1: next smaller one; false (cursor null) at the end.
    bool Step(int direction);
    bool Remove(uintptr_t key);
    void Clear(bool deleteElements);
    int Count() const { return count_; }

protected:
    const AVLNodeC* Root() const { return root_; }

private:
    bool InsertAt(AVLNodeC*& node, AVLNodeC* fresh, uintptr_t key, bool& replaced);
    bool RemoveAt(AVLNodeC*& node, uintptr_t key, bool& removed);
    bool DetachMin(AVLNodeC*& node, AVLNodeC*& min);
    static bool LeftShrank(AVLNodeC*& node);
    static bool RightShrank(AVLNodeC*& node);
    static bool Rebalance(AVLNodeC*& node);
    static void RotateLeft(AVLNodeC*& node);
    static void RotateRight(AVLNodeC*& node);
    static void FreeNodes(AVLNodeC* node, bool deleteElements);

    AVLNodeC* root_ = nullptr;
    AVLNodeC* cursor_ = nullptr;
    int count_ = 0;
};
