/*
 * Tests a map from byte keys with explicit lengths to values, first for keys that are easily mixed
 * up, then for growth, duplicates and clearing. Find hands back a null pointer or 0 for a key that
 * is not held, so the tests store values that differ from these.
 */
#include "foundation/TextIndexC.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Keys that a careless hash or compare would confuse: a prefix, zero bytes
// where padding goes, a difference past the first eight bytes, the empty key.
TEST(TextIndexC, TellsApartKeysThatDifferOnlyInLengthOrLateBytes) {
    // Keys with zero bytes need their length given, since a plain literal would end at the first
    // zero.
    const std::vector<std::string> keys = {
        "", "a", std::string("a\0", 2), std::string("a\0\0\0\0\0\0\0", 8), std::string("a\0\0\0\0\0\0\0\0", 9),
        "HOST001.site", "HOST001.sitf", "HOST001.site,", "12345678", "123456781",
    };
    TextIndexC<const std::string*> index;
    EXPECT_EQ(index.Find("a", 1), nullptr);  // nothing yet
    for (const std::string& key : keys) {
        // Each value is the address of its own key, so a mix-up of two keys shows as a wrong
        // pointer.
        EXPECT_TRUE(index.Insert(key.data(), static_cast<int>(key.size()), &key)) << key;
    }
    for (const std::string& key : keys) {
        EXPECT_EQ(index.Find(key.data(), static_cast<int>(key.size())), &key) << key;
    }
    EXPECT_EQ(index.Find("HOST001.sit", 11), nullptr);
    EXPECT_EQ(index.Count(), static_cast<int>(keys.size()));
}

TEST(TextIndexC, TheFirstValueOfAKeyStaysWhileTheIndexGrows) {
    std::vector<std::string> keys;
    for (int i = 0; i < 5000; ++i) keys.push_back("host-" + std::to_string(i));
    TextIndexC<int> index;
    for (int i = 0; i < 5000; ++i) ASSERT_TRUE(index.Insert(keys[i].data(), static_cast<int>(keys[i].size()), i + 1));
    const std::string again = "host-42";
    // Equal bytes in another string object are the same key; the refused 99 must not replace 43.
    EXPECT_FALSE(index.Insert(again.data(), static_cast<int>(again.size()), 99));
    for (int i = 0; i < 5000; ++i) ASSERT_EQ(index.Find(keys[i].data(), static_cast<int>(keys[i].size())), i + 1);
    EXPECT_EQ(index.Count(), 5000);

    index.Clear();
    EXPECT_EQ(index.Count(), 0);
    EXPECT_EQ(index.Find(again.data(), static_cast<int>(again.size())), 0);
    EXPECT_TRUE(index.Insert(again.data(), static_cast<int>(again.size()), 7));
    EXPECT_EQ(index.Find(again.data(), static_cast<int>(again.size())), 7);
}

}  // namespace
