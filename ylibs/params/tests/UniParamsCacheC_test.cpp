// The caches the ODBC-style back ends fill at load.
#include "params/UniParamsCacheC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

TEST(UniParamsCacheC, TheFirstRowOfAnIdWins) {
    UniParamsCacheC cache;
    ASSERT_TRUE(cache.AddRange(4, "1", "9"));
    // A second row for id 4 is accepted, so AddRange returning true doesn't mean the row was kept:
    // the lookup below still gives 1 and 9, not 2 and 8.
    ASSERT_TRUE(cache.AddRange(4, "2", "8"));
    StringC minimum;
    StringC maximum;
    ASSERT_TRUE(cache.FindRange(4, &minimum, &maximum));
    EXPECT_STREQ(minimum.CStr(), "1");
    EXPECT_STREQ(maximum.CStr(), "9");
    EXPECT_FALSE(cache.FindRange(5, &minimum, &maximum));

    ASSERT_TRUE(cache.AddSet(1, "GLOBAL"));
    ASSERT_TRUE(cache.AddSet(1, "Again"));
    std::vector<std::string> names;
    EXPECT_TRUE(cache.VisitSets([&](int32_t, const StringC& name) {
        names.push_back(name.CStr());
        return true;
    }));
    EXPECT_EQ(names, std::vector<std::string>{"GLOBAL"});
}

TEST(UniParamsCacheC, EnumerationsKeepTheirOrderAndSkipWhatDoesNotParse) {
    UniParamsCacheC cache;
    cache.AddEnum(3, "low", "1");
    // The row for id 4 sits between those for id 3 to show that rows are picked by id. Of the
    // three for id 3, "x" is no integer and drops out without leaving a gap, so low and high come
    // back as entries 0 and 1.
    cache.AddEnum(4, "other", "5");
    cache.AddEnum(3, "bad", "x");
    cache.AddEnum(3, "high", "3");
    int count = -1;
    UniParamEnumC* enums = cache.MakeEnums("Level", UNIPARAM_INTEGER, 3, &count);
    ASSERT_NE(enums, nullptr);
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(enums[0].name.CStr(), "low");
    EXPECT_STREQ(enums[1].name.CStr(), "high");
    EXPECT_EQ(enums[1].value.GetInt(), 3);
    // MakeEnums hands the array over to its caller, who must release it with delete[].
    delete[] enums;
    EXPECT_EQ(cache.MakeEnums("None", UNIPARAM_INTEGER, 9, &count), nullptr);
    EXPECT_EQ(count, 0);
}

TEST(UniParamsCacheC, SetsAreVisitedInTableOrderUntilRefused) {
    UniParamsCacheC cache;
    for (int32_t id = 1; id <= 20; ++id) cache.AddSet(id, StringC::Format("set%d", id));
    std::vector<int32_t> ids;
    EXPECT_TRUE(cache.VisitSets([&](int32_t id, const StringC&) {
        ids.push_back(id);
        return true;
    }));
    EXPECT_EQ(ids.size(), 20u);
    std::vector<int32_t> sorted = ids;
    std::sort(sorted.begin(), sorted.end());
    // The ids went in ascending, so a walk in insertion order would also equal the sorted list and
    // fail here.
    EXPECT_NE(ids, sorted) << "the order follows the hash of the ids";

    int visited = 0;
    // The visitor returns true for 1 and 2 and false at 3, which ends the walk after 3 of the 20
    // sets and becomes the result of VisitSets.
    EXPECT_FALSE(cache.VisitSets([&](int32_t, const StringC&) { return ++visited < 3; }));
    EXPECT_EQ(visited, 3);
    cache.Clear();
    // This visitor would refuse any set, so true shows that it was not called after Clear.
    EXPECT_TRUE(cache.VisitSets([](int32_t, const StringC&) { return false; })) << "no sets";
}

}  // namespace
