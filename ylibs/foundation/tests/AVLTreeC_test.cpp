/*
 * Drives the tree through inserts, removals, lookups and cursor steps, checking order, count,
 * balance and cursor position. Item carries a number, ItemTree sorts by it and measures the node
 * shape, and the fixture owns the items while the tree links them. Insert, Find, Step and Remove
 * all move one shared cursor, so the order of calls inside a test matters. The last test uses the
 * plain base tree to settle who deletes the elements.
 */
#include "foundation/AVLTreeC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

struct Item : AVLElementC {
    explicit Item(uintptr_t k, int* deaths = nullptr) : key(k), deaths(deaths) {}
    // The optional counter lets a test see how many elements the tree itself has deleted.
    ~Item() override {
        if (deaths) ++*deaths;
    }
    uintptr_t key;
    int* deaths;
};

// Keys items by their number and checks the tree's shape.
class ItemTree : public AVLTreeC {
public:
    uintptr_t Key(const AVLElementC* e) const override { return static_cast<const Item*>(e)->key; }

    int Height() const { return HeightOf(Root()); }
    bool Balanced() const { return CheckNode(Root()) >= 0; }

private:
    static int HeightOf(const AVLNodeC* n) { return n ? 1 + std::max(HeightOf(n->left), HeightOf(n->right)) : 0; }
    // Height, or -1 when a balance factor is wrong or out of range.
    static int CheckNode(const AVLNodeC* n) {
        if (!n) return 0;
        int l = CheckNode(n->left), r = CheckNode(n->right);
        // A -1 from either child is passed up, so one bad node anywhere makes the root report -1.
        // The stored balance is right height minus left height: left 2 and right 1 must give -1.
        if (l < 0 || r < 0 || r - l != n->balance || std::abs(r - l) > 1) return -1;
        return 1 + std::max(l, r);
    }
};

// 0 means that the cursor is null, so tests that read keys this way use keys from 1 up.
uintptr_t KeyAt(const AVLTreeC& t) { return t.Current() ? static_cast<const Item*>(t.Current())->key : 0; }

class AVLTreeTest : public ::testing::Test {
protected:
    // The vector may move its unique_ptrs as it grows, but the items stay where they are, so
    // pointers held by the tree remain valid.
    Item* Make(uintptr_t k) {
        items.push_back(std::make_unique<Item>(k));
        return items.back().get();
    }
    void Fill(std::initializer_list<uintptr_t> keys) {
        for (auto k : keys) tree.Insert(Make(k));
    }
    std::vector<uintptr_t> InOrder() {
        std::vector<uintptr_t> keys;
        // The walk moves the tree's cursor and leaves it null once the last Step fails.
        for (bool more = tree.First(); more; more = tree.Step(0)) keys.push_back(KeyAt(tree));
        return keys;
    }
    // Declared before the tree, so the tree is destroyed first, while its items still exist.
    std::vector<std::unique_ptr<Item>> items;
    ItemTree tree;
};

}  // namespace

TEST_F(AVLTreeTest, AscendingInsertStaysLow) {
    for (uintptr_t k = 1; k <= 1000; ++k) ASSERT_EQ(tree.Insert(Make(k)), 1);
    EXPECT_EQ(tree.Count(), 1000);
    EXPECT_TRUE(tree.Balanced());
    // An AVL tree's height stays below about 1.44 * log2(n + 2): for 1000 keys that is 14.35, so
    // at most 14 levels.
    EXPECT_LE(tree.Height(), 1.44 * std::log2(1000 + 2));
}

TEST_F(AVLTreeTest, RandomInsertAndRemoveKeepsOrderAndBalance) {
    std::mt19937 rng(7);
    std::vector<uintptr_t> keys(500);
    // Distinct keys 1, 4, 7 up to 1498; the fixed seed makes a failure repeatable.
    for (size_t i = 0; i < keys.size(); ++i) keys[i] = i * 3 + 1;
    std::shuffle(keys.begin(), keys.end(), rng);
    for (auto k : keys) tree.Insert(Make(k));
    std::shuffle(keys.begin(), keys.end(), rng);
    for (size_t i = 0; i < 300; ++i) {
        ASSERT_TRUE(tree.Remove(keys[i]));
        ASSERT_TRUE(tree.Balanced()) << "after removing " << keys[i];
    }
    std::vector<uintptr_t> rest(keys.begin() + 300, keys.end());
    std::sort(rest.begin(), rest.end());
    EXPECT_EQ(InOrder(), rest);
    EXPECT_EQ(tree.Count(), 200);
    EXPECT_FALSE(tree.Remove(keys[0]));
}

TEST_F(AVLTreeTest, EqualKeyReplacesElement) {
    Fill({5, 3, 8});
    Item* second = Make(3);
    EXPECT_EQ(tree.Insert(second), 1);
    EXPECT_EQ(tree.Count(), 3);
    EXPECT_EQ(tree.Current(), second);
    EXPECT_EQ(tree.Find(3), second);
    EXPECT_TRUE(tree.Contains(8));
    EXPECT_FALSE(tree.Contains(4));
    // The failed lookup of 4 has cleared the cursor that Find(3) had set.
    EXPECT_EQ(tree.Current(), nullptr);
    EXPECT_TRUE(tree.Balanced());
}

TEST_F(AVLTreeTest, RemoveMovesCursor) {
    Fill({10, 20, 30, 40});
    struct Case { uintptr_t cursorAt, removed, cursorAfter; };
    // Cursor on the removed key goes to the next larger one, else to the largest left.
    const Case cases[] = {{20, 20, 30}, {40, 40, 30}, {10, 30, 10}};
    // The cases share one tree and build on each other: removing 20 leaves 10, 30, 40; removing 40
    // leaves 10, 30; removing 30 leaves 10.
    for (const auto& c : cases) {
        tree.Find(c.cursorAt);
        EXPECT_TRUE(tree.Remove(c.removed));
        EXPECT_EQ(KeyAt(tree), c.cursorAfter) << "removed " << c.removed;
    }
    Fill({50});
    tree.Find(99);  // cursor null: after a removal it goes to the largest
    tree.Remove(10);
    EXPECT_EQ(KeyAt(tree), 50u);
}

TEST_F(AVLTreeTest, StepsBothWaysAndStopsAtEnds) {
    Fill({4, 2, 6, 1, 3, 5, 7});
    EXPECT_EQ(InOrder(), (std::vector<uintptr_t>{1, 2, 3, 4, 5, 6, 7}));
    ASSERT_TRUE(tree.Last());
    EXPECT_FALSE(tree.Step(0));
    EXPECT_EQ(tree.Current(), nullptr);
    EXPECT_FALSE(tree.Step(0));
    tree.Find(4);
    // Argument 1 steps to the next smaller key, 0 to the next larger.
    ASSERT_TRUE(tree.Step(1));
    EXPECT_EQ(KeyAt(tree), 3u);
    tree.First();
    EXPECT_FALSE(tree.Step(1));
}

TEST_F(AVLTreeTest, EmptyTree) {
    EXPECT_FALSE(tree.First());
    EXPECT_FALSE(tree.Last());
    EXPECT_EQ(tree.Current(), nullptr);
    EXPECT_FALSE(tree.Remove(1));
    EXPECT_EQ(tree.Count(), 0);
}

TEST(AVLTreeBase, KeysByAddressAndClearDeletesOnlyWhenAsked) {
    int deaths = 0;
    Item* kept = new Item(0, &deaths);
    {
        AVLTreeC tree;
        tree.Insert(kept);
        EXPECT_EQ(tree.Find(reinterpret_cast<uintptr_t>(kept)), kept);
        tree.Clear(false);
        EXPECT_EQ(tree.Count(), 0);
        EXPECT_EQ(deaths, 0);
        tree.Insert(kept);
        // Both items have key 0, yet they do not replace each other, because the base tree goes by
        // address.
        tree.Insert(new Item(0, &deaths));
        tree.Clear(true);
        EXPECT_EQ(deaths, 2);
        tree.Insert(new Item(0, &deaths));  // the destructor leaves elements alone
        // Clear(true) has deleted the first item, so the pointer now takes the new one from the
        // cursor, to be deleted after the tree is gone.
        kept = static_cast<Item*>(tree.Current());
    }
    EXPECT_EQ(deaths, 2);
    delete kept;
}
