/*
 * Tests a timer that is started in milliseconds and, once fired, stays signalled until it is
 * stopped or started again. Start and Stop return 0 on success, and Start returns 6 for a refused
 * time; waits return 3 when signalled and 2 when the time is up.
 */
#include "foundation/WaitableTimerClass.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "foundation/MultBasicSemClass.h"

namespace {

using Clock = std::chrono::steady_clock;

int Poll(const WaitableTimerClass& timer, int ms) { return PollWaitOne(timer.GetHandle(), ms); }

}  // namespace

TEST(WaitableTimerClass, RefusesNonPositiveTimes) {
    WaitableTimerClass timer(1);
    EXPECT_EQ(timer.Start(0), 6);
    EXPECT_EQ(timer.Start(-5), 6);
    EXPECT_EQ(Poll(timer, 0), 2);
}

TEST(WaitableTimerClass, FiresNoEarlierThanAskedAndStaysSet) {
    WaitableTimerClass timer(1);
    MultBasicSemClass set;
    set.Add(&timer);
    const auto start = Clock::now();
    ASSERT_EQ(timer.Start(120), 0);
    EXPECT_EQ(set.Wait(10000), 3);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(120));
    // The id the timer was built with.
    EXPECT_EQ(set.GetSignaled(), 1u);
    EXPECT_EQ(set.Wait(0), 3);  // manual reset: still signalled
}

TEST(WaitableTimerClass, StopClearsAndDisarms) {
    WaitableTimerClass timer(1);
    ASSERT_EQ(timer.Start(10), 0);
    ASSERT_EQ(Poll(timer, 10000), 3);
    EXPECT_EQ(timer.Stop(), 0);
    EXPECT_EQ(Poll(timer, 0), 2);

    ASSERT_EQ(timer.Start(30), 0);
    EXPECT_EQ(timer.Stop(), 0);
    // 150 ms reaches well past the 30 ms the stopped timer was set for.
    EXPECT_EQ(Poll(timer, 150), 2);  // a stopped timer never fires
    EXPECT_EQ(timer.Stop(), 0);      // stopping an idle timer is fine
}

TEST(WaitableTimerClass, RestartForgetsEarlierFiring) {
    WaitableTimerClass timer(1);
    ASSERT_EQ(timer.Start(5), 0);
    ASSERT_EQ(Poll(timer, 10000), 3);
    ASSERT_EQ(timer.Start(60000), 0);
    // The new time is a minute off, so a 3 here could come from nothing but the earlier firing.
    EXPECT_EQ(Poll(timer, 0), 2);
}
