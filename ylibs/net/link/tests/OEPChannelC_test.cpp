/*
 * Checks the channel record alone, with a null second argument and no link: its reconnect delays,
 * what MarkClosed resets or keeps, and its sequence counters. The records use a window of 7, a
 * first delay of 500 and 2 attempts.
 */
#include "net/link/OEPChannelC.h"

#include <gtest/gtest.h>

namespace {

TEST(OEPChannelTest, ReconnectDelaysDoubleUntilTheAttemptsAreUsed) {
    OEPChannelC record(1, nullptr, 11, 3, 4, 7, 500, 2);
    uint32_t delay = 0;
    ASSERT_TRUE(record.ScheduleReconnect(true, &delay));
    EXPECT_EQ(delay, 500u);
    ASSERT_TRUE(record.ScheduleReconnect(true, &delay));
    EXPECT_EQ(delay, 1000u);
    EXPECT_FALSE(record.ScheduleReconnect(true, &delay));

    // With false the delay does not double: the second call still gives 500.
    OEPChannelC steady(2, nullptr, 11, 3, 4, 7, 500, 2);
    steady.ScheduleReconnect(false, &delay);
    steady.ScheduleReconnect(false, &delay);
    EXPECT_EQ(delay, 500u);
}

TEST(OEPChannelTest, MarkClosedKeepsIdsAndQueues) {
    OEPChannelC record(1, nullptr, 11, 3, 4, 7, 500, 2);
    record.mode = OEPChannelC::MODE_CALL;
    record.Opened = 1;
    record.OpenRequested = 1;
    // Nine steps in a window of 7 leave 2, not 0, so the zero expected after MarkClosed proves a
    // reset.
    for (int i = 0; i < 9; ++i) record.SentFrameSeqNo.Advance();
    record.unconfirmed.Put({1, 2, 3});
    record.MarkClosed("LinkDown\n");
    EXPECT_EQ(record.mode, 0u);
    EXPECT_EQ(record.Opened, 0);
    EXPECT_EQ(record.SentFrameSeqNo.value, 0u);
    EXPECT_EQ(record.LChannel, 3);
    EXPECT_EQ(record.RChannel, 4);
    EXPECT_EQ(record.port, 11);
    EXPECT_EQ(record.OpenRequested, 1);
    EXPECT_EQ(record.Pending(), 1u);
    EXPECT_STREQ(record.History.CStr(), "LinkDown\n");
    record.unconfirmed.Clear();
}

TEST(OEPChannelTest, CountersRunModuloTheWindow) {
    OEPChannelC record(1, nullptr, 0, 0, 0, 7, 500, 2);
    for (int i = 0; i < 9; ++i) record.SentFrameSeqNo.Advance();
    EXPECT_EQ(record.SentFrameSeqNo.value, 2u);
    record.ResetCounters(4);
    // ResetCounters(4) also changes the modulus: five steps now give 5 - 4 = 1.
    for (int i = 0; i < 5; ++i) record.ReceivedFrameSeqNo.Advance();
    EXPECT_EQ(record.ReceivedFrameSeqNo.value, 1u);
    EXPECT_EQ(record.SentFrameSeqNo.value, 0u);
}

}  // namespace
