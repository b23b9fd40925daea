/*
 * Pins down the hash function and the table built on it. The hash is compared with known values,
 * because bucket order, and so the order of ForEach and of a drain, follows from it. The table
 * tests cover growth, duplicate and absent keys, and the current node: a successful Find sets it,
 * and Remove(nullptr, 0) removes it and moves on to the next entry. Table sizes are given as a
 * power of two, so 2 means four buckets.
 */
#include "foundation/HashTableC.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

uint32_t Hash(const char* text, uint32_t initval = 0) {
    // The length leaves out the terminating zero, so only the visible characters are hashed.
    return Lookup2Hash(text, static_cast<unsigned>(strlen(text)), initval);
}

}  // namespace

// Published lookup2 values; the lengths cover every tail size and whole 12-byte blocks.
TEST(HashTableC, Lookup2PublishedValues) {
    struct Case { const char* text; uint32_t initval; uint32_t expected; };
    const Case cases[] = {
        {"", 0, 0xbd49d10d},
        {"a", 0, 0x29eec818},
        {"ab", 0, 0x9879ac41},
        {"abc", 0, 0x251e4793},
        {"abcd", 0, 0x5ae61fa5},
        {"abcde", 0, 0x03a96866},
        {"abcdef", 0, 0xde922732},
        {"abcdefg", 0, 0xb9e6762c},
        {"abcdefgh", 0, 0x053f775e},
        {"abcdefghi", 0, 0x3a7b0a5f},
        {"hello world", 0, 0x1aa919e6},
        {"abcdefghij", 0, 0xc9cac242},
        {"abcdefghijk", 0, 0xe52b8e4c},
        {"abcdefghijkl", 0, 0x0b1b3ea5},
        {"abcdefghijklm", 0, 0x3122b031},
        {"abcdefghijklmnop", 0, 0xfa1ecf51},
        {"hello, world", 0, 0x37a0e989},
        {"foobar", 0, 0x9d3ffa02},
        {"Four score and seven years ago", 0, 0x50f2424b},
        {"Four score and seven years ago", 1, 0x89deae7e},
    };
    for (const auto& c : cases) EXPECT_EQ(Hash(c.text, c.initval), c.expected) << '"' << c.text << "\" " << c.initval;
}

TEST(HashTableC, Lookup2OfEmptyKeyIsTheFinalMixOfTheStartValues) {
    // With no key bytes and a length of 0, nothing is added to the start values before the mix.
    // The third one is the initval, here 0.
    uint32_t a = 0x9e3779b9, b = 0x9e3779b9, c = 0;
    a -= b; a -= c; a ^= (c >> 13);
    b -= c; b -= a; b ^= (a << 8);
    c -= a; c -= b; c ^= (b >> 13);
    a -= b; a -= c; a ^= (c >> 12);
    b -= c; b -= a; b ^= (a << 16);
    c -= a; c -= b; c ^= (b >> 5);
    a -= b; a -= c; a ^= (c >> 3);
    b -= c; b -= a; b ^= (a << 10);
    c -= a; c -= b; c ^= (b >> 15);
    // A null key is allowed with length 0. The result must equal the one for "" in the table
    // above.
    EXPECT_EQ(Lookup2Hash(nullptr, 0, 0), c);
}

TEST(HashTableC, SecondInsertOfAKeyKeepsTheFirstValue) {
    HashTableC<StringC> table(2);
    EXPECT_TRUE(table.Insert(StringC("key"), StringC("first")));
    EXPECT_FALSE(table.Insert(StringC("key"), StringC("second")));
    EXPECT_STREQ(table.Find("key", 3).CStr(), "first");
    EXPECT_EQ(table.Count(), 1);
}

TEST(HashTableC, FifthKeyDoublesFourBucketsAndAllKeysAreFound) {
    HashTableC<int> table(2);
    const char* keys[] = {"one", "two", "three", "four", "five"};
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(table.Insert(keys[i], static_cast<unsigned>(strlen(keys[i])), i + 1));
    // Four entries in four buckets do not grow the table yet; it doubles when an insert would take
    // the count above the bucket count.
    EXPECT_EQ(table.BucketCount(), 4);
    ASSERT_TRUE(table.Insert(keys[4], 4, 5));
    EXPECT_EQ(table.BucketCount(), 8);
    EXPECT_EQ(table.Count(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(table.Find(keys[i], static_cast<unsigned>(strlen(keys[i]))), i + 1) << keys[i];
}

TEST(HashTableC, AbsentKeyGivesEmptyValueAndKeepsTheCurrentNode) {
    HashTableC<StringC> table(2);
    table.Insert(StringC("a"), StringC("1"));
    table.Insert(StringC("b"), StringC("2"));
    EXPECT_STREQ(table.Find("a", 1).CStr(), "1");
    StringC missing = table.Find("zz", 2);
    EXPECT_TRUE(missing.IsNull());
    ASSERT_TRUE(table.Remove(nullptr, 0));  // removes the entry Find("a") made current
    EXPECT_TRUE(table.Find("a", 1).IsNull());
    EXPECT_STREQ(table.Find("b", 1).CStr(), "2");
    EXPECT_EQ(table.Count(), 1);
}

TEST(HashTableC, KeysDifferInLengthAndIntegerKeysAreFourBytes) {
    HashTableC<int> table(1);
    EXPECT_TRUE(table.Insert("ab", 2, 2));
    // The zero byte counts as part of the key: the length, not a terminator, ends it, so this is a
    // different key from "ab".
    EXPECT_TRUE(table.Insert("ab\0", 3, 3));
    EXPECT_EQ(table.Find("ab", 2), 2);
    EXPECT_EQ(table.Find("ab\0", 3), 3);
    int id = 0x01020304;
    EXPECT_TRUE(table.Insert(&id, sizeof id, 7));
    const unsigned char bytes[4] = {0x04, 0x03, 0x02, 0x01};  // the same int on a little-endian host
    EXPECT_EQ(table.Find(bytes, 4), 7);
    // An absent key in a table of int gives 0, so a stored 0 could not be told from a missing
    // entry by Find alone.
    EXPECT_EQ(table.Find("ab\0\0", 4), 0);
}

TEST(HashTableC, RemoveByKeyAndRemoveWithoutCurrentNode) {
    HashTableC<int> table(2);
    EXPECT_FALSE(table.Remove(nullptr, 0));
    table.Insert("x", 1, 1);
    EXPECT_FALSE(table.Remove("y", 1));
    EXPECT_TRUE(table.Remove("x", 1));
    EXPECT_FALSE(table.Remove("x", 1));
    EXPECT_FALSE(table.Remove(nullptr, 0));  // the table is empty: no current node
    EXPECT_EQ(table.Count(), 0);
}

namespace {

// A value that logs its name when destroyed, so a drain shows which entry went.
struct Tracked {
    std::string name;
    std::vector<std::string>* log = nullptr;
    ~Tracked() {
        if (log != nullptr) log->push_back(name);
    }
};

}  // namespace

// Draining through the current node walks the chain, then the buckets upwards
// with wrap-round; after two doublings the chains show the rehash order.
TEST(HashTableC, DrainingThroughTheCurrentNodeFollowsBucketAndChainOrder) {
    std::vector<std::string> log;
    HashTableC<Tracked> table(2);
    const char* keys[] = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta", "iota"};
    for (const char* key : keys) ASSERT_TRUE(table.Insert(key, static_cast<unsigned>(strlen(key)), Tracked{key, &log}));
    // Nine keys starting from four buckets: the fifth insert doubles to 8 and the ninth to 16.
    EXPECT_EQ(table.BucketCount(), 16);
    // Makes alpha the current node, which fixes where the drain starts.
    EXPECT_EQ(table.Find("alpha", 5).name, "alpha");
    log.clear();
    while (table.Remove(nullptr, 0)) {
    }
    EXPECT_EQ(table.Count(), 0);
    // The order rests on the hash values, on where a chain takes new entries and on how doubling
    // moves old ones; a change to one of these can alter it even if lookups still work.
    const std::vector<std::string> expected = {"alpha", "theta", "zeta", "beta", "eta", "delta", "iota", "epsilon", "gamma"};
    EXPECT_EQ(log, expected);
}

// ForEach walks bucket 0 upwards, each chain from its head: the order of a
// drain that starts at the first entry it meets.
TEST(HashTableC, ForEachFollowsBucketAndChainOrder) {
    std::vector<std::string> log;
    HashTableC<Tracked> table(2);
    const char* keys[] = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta", "iota"};
    for (const char* key : keys) ASSERT_TRUE(table.Insert(key, static_cast<unsigned>(strlen(key)), Tracked{key, &log}));
    std::vector<std::string> walked;
    table.ForEach([&](const Tracked& value) { walked.push_back(value.name); });
    ASSERT_EQ(walked.size(), 9u);
    // The drain has to start at the first entry walked; from another one it would wrap round and
    // give the same names in a rotated order.
    EXPECT_EQ(table.Find(walked[0].c_str(), static_cast<unsigned>(walked[0].size())).name, walked[0]);
    log.clear();
    while (table.Remove(nullptr, 0)) {
    }
    EXPECT_EQ(log, walked);
}

TEST(HashTableC, SeventeenIsWarnedAboutButBuilt) {
    std::vector<std::string> lines;
    // The writer holds a reference to lines, so it is taken out again below before lines goes
    // away.
    SetTraceWriter([&lines](std::string_view line) { lines.emplace_back(line); });
    DebugStreamC::Enable(1);
    {
        HashTableC<int> table(17);
        EXPECT_EQ(table.BucketCount(), 1 << 17);
        EXPECT_TRUE(table.Insert("k", 1, 1));
    }
    DebugStreamC::Enable(0);
    SetTraceWriter(nullptr);
    ASSERT_EQ(lines.size(), 1u);
    // rfind with position 0 matches only at the start, so the line may carry more text after this
    // sentence.
    EXPECT_EQ(lines[0].rfind("HashTableC:: Initial size of hash table is set to 17.\n", 0), 0u);
}

TEST(HashTableC, InitEmptiesTheTableAndTheNinthKeyOfEightBucketsDoubles) {
    HashTableC<int> table(2);
    // The keys are the four bytes of i. The fifth insert has already doubled the table to 8, and
    // Init must drop those entries, not carry them over.
    for (int i = 0; i < 5; ++i) table.Insert(&i, sizeof i, i);
    table.Init(3);
    EXPECT_EQ(table.Count(), 0);
    EXPECT_EQ(table.BucketCount(), 8);
    EXPECT_FALSE(table.Remove(nullptr, 0));  // no current node is left over
    const char* keys[] = {"k1", "k2", "k3", "k4", "k5", "k6", "k7", "k8", "k9"};
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(table.Insert(keys[i], 2, 1));
    EXPECT_EQ(table.BucketCount(), 8);
    ASSERT_TRUE(table.Insert(keys[8], 2, 1));
    EXPECT_EQ(table.BucketCount(), 16);
    // A refused insert changes neither value nor count: k1 keeps 1 and the table still holds nine.
    EXPECT_FALSE(table.Insert(keys[0], 2, 2));
    for (const char* key : keys) EXPECT_EQ(table.Find(key, 2), 1) << key;
    EXPECT_EQ(table.Count(), 9);
}
