/*
 * Checks a list that adds at its newest end, walks from newest to oldest and removes either the
 * oldest node or one with a given value. The fixture fills it with a, b, c, so a full walk reads
 * "cba". The list itself holds the walk's cursor and the cache behind NodeAt, so several cases
 * change it between such calls to see that neither continues from a removed or shifted node. The
 * last case fills the locked variant from four threads while the main thread empties it.
 */
#include "foundation/LinkedListC.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "foundation/LockedListC.h"
#include "foundation/StringC.h"

namespace {

// Restarts the list's own cursor through First, so a walk already under way on the same list is
// lost.
std::string Walk(LinkedListC<char>& list) {
    std::string s;
    for (auto* node = list.First(); node; node = list.Next()) s += node->value;
    return s;
}

class LinkedListTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (char c : {'a', 'b', 'c'}) ASSERT_TRUE(list.Add(c));
    }
    LinkedListC<char> list;
};

}  // namespace

TEST_F(LinkedListTest, WalksFromNewestAndRemovesOldest) {
    EXPECT_EQ(Walk(list), "cba");
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Oldest()->value, 'a');
    EXPECT_TRUE(list.RemoveOldest());
    EXPECT_EQ(Walk(list), "cb");
    EXPECT_EQ(list.Oldest()->value, 'b');
    EXPECT_TRUE(list.RemoveOldest());
    EXPECT_TRUE(list.RemoveOldest());
    EXPECT_FALSE(list.RemoveOldest());
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.First(), nullptr);
    EXPECT_TRUE(list.Add('d'));  // an emptied list works again
    EXPECT_EQ(Walk(list), "d");
    EXPECT_EQ(list.Oldest(), list.Newest());
}

// Any node goes, the two ends included; the walk and both ends stay right.
TEST_F(LinkedListTest, RemovesAValueWherever) {
    ASSERT_TRUE(list.Add('d'));
    struct Case { char value; bool removed; const char* left; char oldest; };
    // The cases share one list, each starting from what the one before left: "dcba" loses a middle
    // node, then the newest, the oldest and the last one. The absent 'x' must change nothing.
    const Case cases[] = {{'b', true, "dca", 'a'}, {'x', false, "dca", 'a'}, {'d', true, "ca", 'a'},
                          {'a', true, "c", 'c'},   {'c', true, "", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(list.Remove(c.value), c.removed);
        EXPECT_EQ(Walk(list), c.left);
        EXPECT_EQ(list.Count(), static_cast<int>(std::string(c.left).size()));
        EXPECT_EQ(list.Oldest() ? list.Oldest()->value : 0, c.oldest);
        // left is written newest first, so its first character is the newest value; for "" that is
        // the terminating 0, which matches the 0 for no node.
        EXPECT_EQ(list.Newest() ? list.Newest()->value : 0, c.left[0]);
    }
    EXPECT_TRUE(list.Add('e'));
    EXPECT_EQ(list.Oldest(), list.Newest());
}

TEST_F(LinkedListTest, NodeAtByPosition) {
    struct Case { int position; char value; };
    // Increasing positions continue from the cache; the others walk from the newest.
    const Case cases[] = {{0, 'c'}, {1, 'b'}, {2, 'a'}, {3, 0}, {4, 0}, {1, 'b'}, {0, 'c'}, {2, 'a'}, {-1, 0}, {0, 'c'}};
    for (const auto& c : cases) {
        auto* node = list.NodeAt(c.position);
        EXPECT_EQ(node ? node->value : 0, c.value) << c.position;
    }
}

TEST_F(LinkedListTest, ChangesEndWalks) {
    list.NodeAt(0);
    list.NodeAt(1);
    list.Add('d');  // positions moved: NodeAt(2) must not continue from the old cache
    // The order is now d, c, b, a. Stepping on from the old cache, b at position 1, would give a
    // instead.
    EXPECT_EQ(list.NodeAt(2)->value, 'b');
    EXPECT_EQ(list.NodeAt(3)->value, 'a');
    list.RemoveOldest();  // the cached node goes
    EXPECT_EQ(list.NodeAt(1)->value, 'c');
    EXPECT_EQ(list.NodeAt(2)->value, 'b');

    list.First();
    list.Next();
    list.Next();  // cursor now on the oldest node
    list.RemoveOldest();
    EXPECT_EQ(list.Next(), nullptr);
}

TEST_F(LinkedListTest, ClearResetsEverything) {
    list.First();
    list.NodeAt(1);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    // First had put the cursor on a node that Clear removed, so Next must not go on from it.
    EXPECT_EQ(list.Next(), nullptr);
    EXPECT_EQ(list.NodeAt(2), nullptr);
    EXPECT_EQ(list.Oldest(), nullptr);
    EXPECT_EQ(list.Newest(), nullptr);
}

TEST(LinkedListStrings, ContainsAndOwnsTexts) {
    LinkedListC<StringC> list;
    list.Add(StringC("alpha"));
    list.Add(StringC("beta"));
    EXPECT_TRUE(list.Contains("alpha"));
    EXPECT_TRUE(list.Contains("beta"));
    // A mere prefix of a stored text must not match.
    EXPECT_FALSE(list.Contains("alph"));
    EXPECT_FALSE(list.Contains(""));
    EXPECT_TRUE(list.RemoveOldest());
    EXPECT_FALSE(list.Contains("alpha"));
}

TEST(LockedListC, ProducersUnderTheLock) {
    LockedListC<int> list;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 1000; ++i) {
                CriticalSectionGuardC guard(list.Lock());
                list.Add(i);
            }
        });
    int taken = 0;
    while (taken < 4000) {
        // The lock is taken anew for each attempt, so the producers get in between. An empty list
        // only costs another round, but a lost element would keep the loop running, as it ends at
        // 4 * 1000 taken.
        CriticalSectionGuardC guard(list.Lock());
        if (list.RemoveOldest()) ++taken;
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(list.Count(), 0);
}
