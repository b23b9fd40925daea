#include "ParamMatchCacheC.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Enough definitions for the table to grow several times: every verdict
// must survive the moves, and a definition never inserted stays unknown.
TEST(ParamMatchCacheCTest, VerdictsSurviveGrowth) {
    const std::vector<UniParamC> params(5000);
    ParamMatchCacheC cache;
    EXPECT_EQ(cache.Find(&params[0]), -1);
    for (size_t i = 0; i + 1 < params.size(); ++i) cache.Insert(&params[i], i % 3 == 0);
    for (size_t i = 0; i + 1 < params.size(); ++i) {
        ASSERT_EQ(cache.Find(&params[i]), i % 3 == 0 ? 1 : 0) << i;
    }
    EXPECT_EQ(cache.Find(&params.back()), -1);
}

}  // namespace
