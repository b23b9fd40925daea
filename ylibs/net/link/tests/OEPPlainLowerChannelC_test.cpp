// The plain lower channel turns the connection's confirmations into events
// only while the link waits for room, and loses none that came after a refusal.

#include <gtest/gtest.h>

#include "net/link/OEPPlainLowerChannelC.h"
#include "net/transport/tests/EventWaits.h"

namespace {

using nettest::TakeEvents;

TEST(OEPPlainLowerChannelTest, ConfirmationsAreEventsOnlyWhileRoomIsWanted) {
    OEPPlainLowerChannelC channel(1, CH_MODE_MESSAGE, 28672);
    channel.PostDataConf(1);
    channel.PostDataConf(2);
    EXPECT_TRUE(TakeEvents(channel).empty());
    EXPECT_EQ(channel.Confirmations(), 2u);

    channel.WantRoom(channel.Confirmations());
    EXPECT_TRUE(TakeEvents(channel).empty()) << "nothing came since the mark";
    channel.PostDataConf(3);
    EXPECT_EQ(TakeEvents(channel), std::vector<uint32_t>{CH_DATA_CONF});

    channel.RoomTaken();
    channel.PostDataConf(4);
    EXPECT_TRUE(TakeEvents(channel).empty());
}

TEST(OEPPlainLowerChannelTest, AConfirmationBetweenARefusedSendAndTheWaitIsNotLost) {
    OEPPlainLowerChannelC channel(1, CH_MODE_MESSAGE, 28672);
    const uint64_t mark = channel.Confirmations();
    channel.PostDataConf(1);  // the connection wrote the last queued frame meanwhile
    channel.WantRoom(mark);
    EXPECT_EQ(TakeEvents(channel), std::vector<uint32_t>{CH_DATA_CONF});
}

}  // namespace
