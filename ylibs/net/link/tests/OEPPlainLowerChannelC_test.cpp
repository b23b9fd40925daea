// The plain lower channel turns the connection's confirmations into events
// only while the link waits for room, and loses none that came after a refusal.
// What the connection brings in during its step, the link's step takes when
// that step is over; the event is set for whatever it leaves.

#include <gtest/gtest.h>

#include "net/link/OEPPlainLowerChannelC.h"
#include "net/transport/DeferredStepsC.h"

namespace {

// Every event queued, oldest first.
std::vector<uint32_t> TakeEvents(OEPPlainLowerChannelC& channel) {
    std::vector<uint32_t> events;
    uint32_t parameter = 0;
    for (uint32_t event = channel.GetEvent(&parameter); event != CH_NONE; event = channel.GetEvent(&parameter))
        events.push_back(event);
    return events;
}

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

bool IsSet(OEPPlainLowerChannelC& channel) { return static_cast<EventClass*>(channel.GetHandle())->IsSet(); }

TEST(OEPPlainLowerChannelTest, InputOfAConnectionStepGoesToTheLinksStepWhenItIsOver) {
    struct Case {
        const char* name;
        bool linkSteps;  // false: the link thread is busy, the step takes nothing
        bool eventSet;
    };
    for (const Case& c : {Case{"the link steps", true, false}, Case{"the link is busy", false, true}}) {
        SCOPED_TRACE(c.name);
        OEPPlainLowerChannelC channel(1, CH_MODE_STREAM, 28672);
        std::vector<uint32_t> taken;
        channel.SetStep([&] {
            if (c.linkSteps) taken = TakeEvents(channel);
            return !channel.EventsQueued();
        });
        {
            DeferredStepsC connectionStep;
            const uint8_t bytes[] = {1, 2, 3};
            EXPECT_EQ(channel.PutData(bytes, sizeof bytes, 0, 0), 3);
            EXPECT_FALSE(IsSet(channel)) << "the connection's step is not over";
        }
        EXPECT_EQ(IsSet(channel), c.eventSet);
        EXPECT_EQ(taken.size() + TakeEvents(channel).size(), 1u) << "the data indication is taken exactly once";
    }
}

TEST(OEPPlainLowerChannelTest, OutsideAConnectionStepTheEventIsSetAtOnce) {
    OEPPlainLowerChannelC channel(1, CH_MODE_STREAM, 28672);
    channel.SetStep([] { return true; });
    channel.PostOpened();
    EXPECT_TRUE(IsSet(channel));
}

}  // namespace
