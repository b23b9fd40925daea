/*
 * Keeps element pointers in key order in a height-balanced tree. InsertAt and RemoveAt recurse
 * through references to the parent's link, so a subtree's top can be replaced in place, and report
 * a height change so that the caller adjusts its own balance. Find, First, Last and Step leave
 * their result in one shared cursor, so a lookup also moves a walk in progress.
 */
#include "foundation/AVLTreeC.h"

#include <new>

AVLTreeC::~AVLTreeC() { Clear(false); }

uintptr_t AVLTreeC::Key(const AVLElementC* element) const {
    return reinterpret_cast<uintptr_t>(element);
}

// An override must return exactly -1, 0 or 1, because Step tests for equality with 1 or -1, not
// just for the sign.
int AVLTreeC::Compare(uintptr_t a, uintptr_t b) const { return a < b ? -1 : (a > b ? 1 : 0); }

int AVLTreeC::Insert(AVLElementC* element) {
    AVLNodeC* fresh = new (std::nothrow) AVLNodeC(element);
    if (!fresh) return 0;
    bool replaced = false;
    InsertAt(root_, fresh, Key(element), replaced);
    if (!replaced) ++count_;
    cursor_ = fresh;
    return 1;
}

// Returns true when the subtree got higher.
bool AVLTreeC::InsertAt(AVLNodeC*& node, AVLNodeC* fresh, uintptr_t key, bool& replaced) {
    if (!node) {
        node = fresh;
        return true;
    }
    int c = Compare(key, Key(node->element));
    if (c == 0) {
        // The new node takes over the old one's children and balance, so the shape stays and no
        // height change is reported. The replaced element itself is not deleted.
        fresh->left = node->left;
        fresh->right = node->right;
        fresh->balance = node->balance;
        if (cursor_ == node) cursor_ = nullptr;
        delete node;
        node = fresh;
        replaced = true;
        return false;
    }
    if (c < 0) {
        if (!InsertAt(node->left, fresh, key, replaced)) return false;
        --node->balance;
    } else {
        if (!InsertAt(node->right, fresh, key, replaced)) return false;
        ++node->balance;
    }
    // Balance 0 means the lower side was filled up, so the height is as before. At +-1 an even
    // node has grown and its parent must adjust too.
    if (node->balance == 0) return false;
    if (node->balance == 1 || node->balance == -1) return true;
    Rebalance(node);
    return false;
}

AVLElementC* AVLTreeC::Find(uintptr_t key) {
    AVLNodeC* node = root_;
    while (node) {
        int c = Compare(key, Key(node->element));
        if (c == 0) break;
        node = c < 0 ? node->left : node->right;
    }
    cursor_ = node;
    return Current();
}

bool AVLTreeC::First() {
    AVLNodeC* node = root_;
    while (node && node->left) node = node->left;
    cursor_ = node;
    return node != nullptr;
}

bool AVLTreeC::Last() {
    AVLNodeC* node = root_;
    while (node && node->right) node = node->right;
    cursor_ = node;
    return node != nullptr;
}

bool AVLTreeC::Step(int direction) {
    if (!cursor_) return false;
    uintptr_t key = Key(cursor_->element);
    int wanted = direction == 0 ? 1 : -1;
    AVLNodeC* best = nullptr;
    // Nodes have no parent link, so the search starts at the root and remembers the last node on
    // the wanted side. With root 20, children 10 and 30 and the cursor on 10, direction 0 notes
    // 20, goes left to 10, then right to null: the result is 20.
    for (AVLNodeC* node = root_; node;) {
        if (Compare(Key(node->element), key) == wanted) {
            best = node;
            node = direction == 0 ? node->left : node->right;
        } else {
            node = direction == 0 ? node->right : node->left;
        }
    }
    cursor_ = best;
    return best != nullptr;
}

bool AVLTreeC::Remove(uintptr_t key) {
    // Step reads the key through the cursor's node, so it must move on before that node is freed.
    // If no larger element exists, the cursor is null and Last picks the largest one left.
    if (cursor_ && Compare(Key(cursor_->element), key) == 0) Step(0);
    bool removed = false;
    RemoveAt(root_, key, removed);
    if (removed) --count_;
    if (!cursor_) Last();
    return removed;
}

// Returns true when the subtree got lower.
bool AVLTreeC::RemoveAt(AVLNodeC*& node, uintptr_t key, bool& removed) {
    if (!node) return false;
    int c = Compare(key, Key(node->element));
    if (c < 0) return RemoveAt(node->left, key, removed) && LeftShrank(node);
    if (c > 0) return RemoveAt(node->right, key, removed) && RightShrank(node);
    removed = true;
    AVLNodeC* old = node;
    if (!node->left || !node->right) {
        node = node->left ? node->left : node->right;
        delete old;
        return true;
    }
    // Two children: the successor node takes this node's place.
    AVLNodeC* successor = nullptr;
    // The right link is copied only after this call, which may change or rebalance that subtree.
    // The successor starts with the old balance, and RightShrank then corrects it if the right
    // side got lower.
    bool shrank = DetachMin(node->right, successor);
    successor->left = old->left;
    successor->right = old->right;
    successor->balance = old->balance;
    node = successor;
    delete old;
    return shrank && RightShrank(node);
}

bool AVLTreeC::DetachMin(AVLNodeC*& node, AVLNodeC*& min) {
    if (!node->left) {
        min = node;
        node = node->right;
        return true;
    }
    return DetachMin(node->left, min) && LeftShrank(node);
}

bool AVLTreeC::LeftShrank(AVLNodeC*& node) {
    ++node->balance;
    // From -1 to 0 the higher side shrank, so the subtree is lower; from 0 to 1 the right side
    // still holds the height.
    if (node->balance == 2) return Rebalance(node);
    return node->balance == 0;
}

bool AVLTreeC::RightShrank(AVLNodeC*& node) {
    --node->balance;
    if (node->balance == -2) return Rebalance(node);
    return node->balance == 0;
}

// Repairs a balance of +-2; returns true when the subtree got lower.
bool AVLTreeC::Rebalance(AVLNodeC*& node) {
    bool leftHeavy = node->balance < 0;
    AVLNodeC* child = leftHeavy ? node->left : node->right;
    int sign = leftHeavy ? -1 : 1;
    // An even child comes up only after a removal. The single rotation then keeps the height:
    // balances +2 and 0 become +1 for the node moved down and -1 for the new top.
    if (child->balance * sign >= 0) {
        bool lower = child->balance != 0;
        if (leftHeavy) RotateRight(node); else RotateLeft(node);
        AVLNodeC* down = leftHeavy ? node->right : node->left;
        node->balance = lower ? 0 : static_cast<int16_t>(-sign);
        down->balance = lower ? 0 : static_cast<int16_t>(sign);
        return lower;
    }
    if (leftHeavy) {
        RotateLeft(node->left);
        RotateRight(node);
    } else {
        RotateRight(node->right);
        RotateLeft(node);
    }
    // The former grandchild is now on top and has given a subtree to each side. If it leaned right
    // (1), its lower left subtree went to the left node, which becomes -1.
    int b = node->balance;
    node->left->balance = b == 1 ? -1 : 0;
    node->right->balance = b == -1 ? 1 : 0;
    node->balance = 0;
    return true;
}

// Only links change here; the caller sets the balances. The right child must exist.
void AVLTreeC::RotateLeft(AVLNodeC*& node) {
    AVLNodeC* r = node->right;
    node->right = r->left;
    r->left = node;
    node = r;
}

void AVLTreeC::RotateRight(AVLNodeC*& node) {
    AVLNodeC* l = node->left;
    node->left = l->right;
    l->right = node;
    node = l;
}

void AVLTreeC::Clear(bool deleteElements) {
    FreeNodes(root_, deleteElements);
    root_ = nullptr;
    cursor_ = nullptr;
    count_ = 0;
}

void AVLTreeC::FreeNodes(AVLNodeC* node, bool deleteElements) {
    if (!node) return;
    FreeNodes(node->left, deleteElements);
    FreeNodes(node->right, deleteElements);
    if (deleteElements) delete node->element;
    delete node;
}
