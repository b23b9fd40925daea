/*
 * Fills a name tree with 5000 keys, then looks them up, lists them, replaces half of them, clears
 * the tree and fills it again. Payloads count themselves in an outside counter, so a leak or a
 * missing deletion shows as a wrong number after a step. The inner scope ends before the last
 * check so that the tree's destructor is counted too.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "params/ParamNameTreeC.h"

// Trees far larger than one block of nodes: lookups, listing and the
// destruction of every payload.

namespace {

struct Counted {
    Counted(int* alive, int id) : alive(alive), id(id) { ++*alive; }
    ~Counted() { --*alive; }
    int* alive;
    int id;
};

// Keys "k0" .. "k<n-1>" in a scattered order; many are prefixes of others.
std::vector<std::string> ScatteredKeys(int n) {
    std::vector<std::string> keys;
    // 7919 shares no factor with 5000, so the products modulo n hit each number once: i = 1 gives
    // "k2919", i = 2 gives "k838".
    for (int i = 0; i < n; ++i) keys.push_back("k" + std::to_string((i * 7919) % n));
    return keys;
}

}  // namespace

TEST(ParamNameTreeCLarge, ThousandsOfKeysAreFoundListedAndFreed) {
    const int n = 5000;
    const std::vector<std::string> keys = ScatteredKeys(n);
    int alive = 0;
    {
        ParamNameTreeC<Counted> tree;
        for (int i = 0; i < n; ++i) ASSERT_TRUE(tree.Insert(keys[i].c_str(), new Counted(&alive, i)));
        for (int i = 0; i < n; ++i) {
            const Counted* found = tree.Find(keys[i].c_str());
            ASSERT_NE(found, nullptr) << keys[i];
            EXPECT_EQ(found->id, i) << keys[i];
        }
        // "k" starts all the keys but was never inserted itself, so it must not be found.
        EXPECT_EQ(tree.Find("k"), nullptr);
        EXPECT_EQ(tree.Find("k5000"), nullptr);

        std::vector<std::string> listed;
        tree.ForEach([&](const char* key, Counted*) { listed.emplace_back(key); });
        EXPECT_EQ(listed.size(), keys.size());
        EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()).size(), keys.size());
        std::set<std::string> seen;
        for (const std::string& key : listed) {
            for (size_t length = 1; length < key.size(); ++length) {
                const std::string prefix = key.substr(0, length);
                // Only prefixes that are keys themselves count: "k12" may be listed only after
                // "k1", while "k" is skipped.
                if (tree.Find(prefix.c_str()) != nullptr) {
                    EXPECT_TRUE(seen.count(prefix)) << prefix << " after " << key;
                }
            }
            seen.insert(key);
        }

        for (int i = 0; i < n; i += 2) tree.Insert(keys[i].c_str(), new Counted(&alive, -i));
        // The 2500 replacements must have deleted the 2500 payloads they displaced, which leaves
        // the total unchanged.
        EXPECT_EQ(alive, n);
        EXPECT_EQ(tree.Find(keys[2].c_str())->id, -2);

        tree.Clear();
        EXPECT_EQ(alive, 0);
        EXPECT_EQ(tree.Find(keys[0].c_str()), nullptr);
        // A cleared tree must take keys again. These payloads are left in it for the destructor.
        for (int i = 0; i < n; ++i) tree.Insert(keys[i].c_str(), new Counted(&alive, i));
        EXPECT_EQ(alive, n);
    }
    EXPECT_EQ(alive, 0);
}
