/*
 * Checks the name tree on a handful of keys, where the exact listing order and the fate of single
 * payloads can be written down. The tree owns what is inserted: payloads count themselves through
 * a pointer to a local counter, which must therefore be declared before the tree and outlive it.
 * Listings are compared as whole key sequences.
 */
#include "params/ParamNameTreeC.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Counted {
    explicit Counted(int* alive) : alive(alive) { ++*alive; }
    ~Counted() { --*alive; }
    int* alive;
};

std::vector<std::string> Keys(const ParamNameTreeC<Counted>& tree) {
    std::vector<std::string> keys;
    tree.ForEach([&](const char* key, Counted*) { keys.emplace_back(key); });
    return keys;
}

}  // namespace

TEST(ParamNameTreeC, ListsPrefixesFirstAndBranchesInCreationOrder) {
    int alive = 0;
    ParamNameTreeC<Counted> tree;
    for (const char* key : {"b", "a", "ab", "ba"}) tree.Insert(key, new Counted(&alive));
    // "b" came first, so its branch, with "ba" added last, is listed before that of "a".
    EXPECT_EQ(Keys(tree), (std::vector<std::string>{"b", "ba", "a", "ab"}));

    ParamNameTreeC<Counted> names;
    for (const char* key : {"Port", "MaxPort", "PortRange", "LogPath", "LogLevel", "P"}) {
        names.Insert(key, new Counted(&alive));
    }
    // "P" is inserted last but listed first, because it is a prefix of "Port", whose branch is the
    // oldest. "LogPath" stays ahead of "LogLevel" by age, not by alphabet.
    EXPECT_EQ(Keys(names), (std::vector<std::string>{"P", "Port", "PortRange", "MaxPort", "LogPath", "LogLevel"}));
}

TEST(ParamNameTreeC, LookupNeedsATerminalKey) {
    int alive = 0;
    ParamNameTreeC<Counted> tree;
    Counted* abc = new Counted(&alive);
    ASSERT_TRUE(tree.Insert("abc", abc));
    EXPECT_EQ(tree.Find("abc"), abc);
    EXPECT_EQ(tree.Find("ab"), nullptr);
    EXPECT_EQ(tree.Find("abcd"), nullptr);
    EXPECT_EQ(tree.Find(""), nullptr);
    EXPECT_FALSE(tree.Insert("", new Counted(&alive)));
    // The refused insertion still took over its payload and deleted it, so only the one under
    // "abc" is left. A caller must not delete or use a payload after a failed insertion.
    EXPECT_EQ(alive, 1);
}

TEST(ParamNameTreeC, ReplacingAKeyDestroysTheOldPayloadAndKeepsItsPlace) {
    int alive = 0;
    {
        ParamNameTreeC<Counted> tree;
        tree.Insert("x", new Counted(&alive));
        tree.Insert("y", new Counted(&alive));
        Counted* newer = new Counted(&alive);
        tree.Insert("x", newer);
        // Three payloads were made, and the first was deleted when "x" was given the newer one.
        EXPECT_EQ(alive, 2);
        EXPECT_EQ(tree.Find("x"), newer);
        EXPECT_EQ(Keys(tree), (std::vector<std::string>{"x", "y"}));
        tree.Clear();
        EXPECT_EQ(alive, 0);
        EXPECT_EQ(tree.Find("x"), nullptr);
        // Left in the tree on purpose: the count after the scope shows that the destructor frees
        // what was added after a clear.
        tree.Insert("z", new Counted(&alive));
    }
    EXPECT_EQ(alive, 0);
}
