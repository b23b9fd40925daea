#include "net/rpc/YRPCUserEventSetC.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<unsigned> TakeAll(YRPCUserEventSetC& set) {
    std::vector<unsigned> taken;
    unsigned event = 0;
    while (set.Take(&event)) taken.push_back(event);
    return taken;
}

TEST(YRPCUserEventSetC, EmptySetIsClearAndTakesNothing) {
    YRPCUserEventSetC set;
    unsigned event = 99;
    EXPECT_FALSE(set.Take(&event));
    EXPECT_EQ(set.Wait(0), 2);
    set.Post(YRPCUserEventSetC::kMaxEvents);  // no such event: dropped
    EXPECT_FALSE(set.Take(&event));
    EXPECT_EQ(set.Wait(0), 2);
}

// Each event is served once per round, from the one after the last served:
// an event that keeps coming back cannot starve the others.
TEST(YRPCUserEventSetC, ServesRoundRobinFromAfterTheLastServed) {
    YRPCUserEventSetC set;
    for (unsigned e : {18u, 14u, 18u, 2u, 19u}) set.Post(e);
    EXPECT_EQ(set.Wait(0), 3);
    EXPECT_EQ(TakeAll(set), (std::vector<unsigned>{2, 14, 18, 19, 18}));
    EXPECT_EQ(set.Wait(0), 2) << "cleared once the total reaches 0";

    set.Post(18);
    unsigned event = 0;
    ASSERT_TRUE(set.Take(&event));
    set.Post(14);  // posted while 18 is served
    set.Post(18);
    EXPECT_EQ(TakeAll(set), (std::vector<unsigned>{14, 18}));
}

// Another thread in the worker's turn serves what it posts; only what it
// leaves when it gives the turn back wakes the worker.
TEST(YRPCUserEventSetC, PostsInATakenTurnSetTheEventOnlyWhenLeft) {
    for (const bool takes : {true, false}) {
        SCOPED_TRACE(takes ? "taken in the turn" : "left");
        YRPCUserEventSetC set;
        set.SetStepping(true);
        set.Post(5);
        EXPECT_FALSE(set.IsSet());
        if (takes) {
            EXPECT_EQ(TakeAll(set), std::vector<unsigned>{5});
        }
        set.SetStepping(false);
        EXPECT_EQ(set.IsSet(), !takes);
    }
}

}  // namespace
