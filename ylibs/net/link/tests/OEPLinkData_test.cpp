#include <gtest/gtest.h>

#include <string>

#include "OEPTestSupport.h"
#include "net/link/OEPDataConfFrameC.h"
#include "net/link/OEPDataFrameC.h"

namespace {

using namespace oeptest;

class OEPLinkDataTest : public LinkTest {};

// A link online with a raw peer and one connected channel (the peer's id 5).
struct ConnectedC {
    ConnectedC() : channel(std::make_unique<UserChannelC>()), end(std::make_unique<PeerLinkC>(TestOptions())) {
        if (PeerOnline(*end)) local = PeerAcceptsCall(*end, *channel, 11, 5);
    }
    ~ConnectedC() { end.reset(); }

    // Sends count one-piece messages with handles first, first + 1, ...; the sequence numbers the peer saw.
    std::vector<int> SendMessages(int count, uint32_t first) {
        std::vector<int> sequences;
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(channel->Send(Pattern(10, i), first + i), 1);
            const Bytes frame = end->peer.ReadFrameWithCode(OEP_FRAME_DATA);
            sequences.push_back(frame.empty() ? -1 : frame[0] >> 4);
        }
        return sequences;
    }
    void Confirm(uint8_t sequence) {
        end->peer.Write(OEPDataConfFrameC(sequence, static_cast<uint8_t>(local), 5));
    }
    // The handles confirmed to the user so far, once count of them arrived.
    std::vector<uint32_t> Confirmed(size_t count) {
        Eventually([&] {
            channel->TakeEventsUntil(CH_NONE);
            return channel->confirmed.size() >= count;
        });
        return channel->confirmed;
    }

    std::unique_ptr<UserChannelC> channel;
    std::unique_ptr<PeerLinkC> end;
    int local = -1;
};

TEST_F(OEPLinkDataTest, DataConfCountsFramesModuloTheWindow) {
    ConnectedC c;
    ASSERT_GE(c.local, 0);
    EXPECT_EQ(c.SendMessages(7, 1), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(c.channel->Send(Pattern(10), 99), 0) << "the window is full";
    c.Confirm(5);  // 5 of 7: frames 0 to 4
    EXPECT_EQ(c.Confirmed(5), (std::vector<uint32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(c.SendMessages(4, 8), (std::vector<int>{0, 1, 2, 3}));
    c.Confirm(2);  // NextExpected 5, s = 2: frames 5, 6, 0 and 1
    EXPECT_EQ(c.Confirmed(9), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    c.Confirm(4);
    EXPECT_EQ(c.Confirmed(11).size(), 11u);
    EXPECT_EQ(c.end->link->GetState(), OEP_ONLINE_S);
}

TEST_F(OEPLinkDataTest, ReceivedDataIsConfirmedWithTheNextExpectedSequence) {
    ConnectedC c;
    ASSERT_GE(c.local, 0);
    for (uint8_t i = 0; i < 3; ++i)
        ASSERT_TRUE(c.end->peer.Write(
            OEPDataFrameC(i, static_cast<uint8_t>(c.local), 5, Pattern(50, i).data(), 50)));
    Bytes piece;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(Eventually([&] { return c.channel->ReceiveOne(&piece); }));
        EXPECT_EQ(piece, Pattern(50, i));
    }
    // One DATA_CONF per run of responses; the last one expects sequence 3.
    Bytes conf;
    do {
        conf = c.end->peer.ReadFrameWithCode(OEP_FRAME_DATA_CONF);
        ASSERT_EQ(conf.size(), 3u);
        EXPECT_EQ(conf[1], 5);
        EXPECT_EQ(conf[2], c.local);
    } while ((conf[0] >> 4) != 3);
    EXPECT_EQ(c.end->link->ReceiveResponse(12345), 0) << "a handle nobody holds";
}

TEST_F(OEPLinkDataTest, CloseWaitsForUnconfirmedPieces) {
    ConnectedC c;
    ASSERT_GE(c.local, 0);
    c.SendMessages(3, 1);
    ASSERT_TRUE(c.channel->channel.Close());
    EXPECT_TRUE(c.end->peer.ReadFrame(500).empty()) << "no CLOSE_REQ while pieces are unconfirmed";
    c.Confirm(3);
    EXPECT_EQ(c.end->peer.ReadFrameWithCode(OEP_FRAME_CLOSE_REQ), (Bytes{0x02, 0x05, static_cast<uint8_t>(c.local)}));
    EXPECT_TRUE(c.channel->WaitFor(CH_CLOSED));
    EXPECT_EQ(c.Confirmed(3).size(), 3u);
    EXPECT_TRUE(Contains(c.channel->Info().History, "ChannelClosed\nChannelClosed: CLOSE_REQ sent"));
}

// A silent peer: the postponed close goes ahead by the link's own timer, with
// no further event on the link, once the peer has confirmed nothing for the silence.
TEST_F(OEPLinkDataTest, PostponedCloseGoesAheadAfterThePeersSilence) {
    ConnectedC c;
    ASSERT_GE(c.local, 0);
    c.SendMessages(3, 1);
    const auto start = Clock::now();
    ASSERT_TRUE(c.channel->channel.Close());
    EXPECT_EQ(c.end->peer.ReadFrameWithCode(OEP_FRAME_CLOSE_REQ), (Bytes{0x02, 0x05, static_cast<uint8_t>(c.local)}));
    EXPECT_GE(MsSince(start), OEPLinkC::kCloseSilenceMs - 100);
    EXPECT_LT(MsSince(start), OEPLinkC::kCloseWaitLimitMs);
    EXPECT_TRUE(c.channel->WaitFor(CH_CLOSED));
    EXPECT_TRUE(c.channel->confirmed.empty());
}

// A peer that keeps confirming is waited for past the silence, and the close
// goes out once everything is confirmed.
TEST_F(OEPLinkDataTest, ConfirmationsKeepAPostponedCloseWaiting) {
    ConnectedC c;
    ASSERT_GE(c.local, 0);
    c.SendMessages(3, 1);
    ASSERT_TRUE(c.channel->channel.Close());
    const int gap = OEPLinkC::kCloseSilenceMs / 2;
    for (uint8_t sequence = 1; sequence <= 2; ++sequence) {
        EXPECT_TRUE(c.end->peer.ReadFrame(gap).empty()) << "no CLOSE_REQ while the peer confirms";
        c.Confirm(sequence);
    }
    EXPECT_TRUE(c.end->peer.ReadFrame(gap).empty()) << "no CLOSE_REQ while the peer confirms";
    c.Confirm(3);
    EXPECT_EQ(c.end->peer.ReadFrameWithCode(OEP_FRAME_CLOSE_REQ), (Bytes{0x02, 0x05, static_cast<uint8_t>(c.local)}));
    EXPECT_TRUE(c.channel->WaitFor(CH_CLOSED));
    EXPECT_EQ(c.Confirmed(3), (std::vector<uint32_t>{1, 2, 3}));
}

// Releasing a channel with pieces a silent peer never confirms sends the
// close and returns after the silence, not after the close-wait limit.
TEST_F(OEPLinkDataTest, ReleaseOfAChannelToASilentPeerEndsAfterTheSilence) {
    ConnectedC c;
    ASSERT_GE(c.local, 0);
    c.SendMessages(2, 1);
    const auto start = Clock::now();
    EXPECT_TRUE(c.end->link->ReleaseChannel(&c.channel->channel));
    EXPECT_LT(MsSince(start), OEPLinkC::kCloseSilenceMs + 1500);
    EXPECT_EQ(c.end->peer.ReadFrameWithCode(OEP_FRAME_CLOSE_REQ), (Bytes{0x02, 0x05, static_cast<uint8_t>(c.local)}));
}

TEST_F(OEPLinkDataTest, UserOperationsRefuseWhatCannotWork) {
    ConnectedC c;
    ASSERT_GE(c.local, 0);
    EXPECT_EQ(c.channel->Send(Pattern(40000), 1), 0);
    EXPECT_TRUE(Contains(c.end->link->GetErrorHistory(), "you try to send packets bigger then window size"));

    auto first = std::make_unique<UserChannelC>();
    auto second = std::make_unique<UserChannelC>();
    ASSERT_TRUE(c.end->link->RegisterChannel(&first->channel));
    ASSERT_TRUE(c.end->link->RegisterChannel(&second->channel));
    EXPECT_TRUE(first->Open(20, OEP_OPEN_LISTEN));
    EXPECT_FALSE(second->Open(20, OEP_OPEN_LISTEN));
    EXPECT_TRUE(Contains(c.end->link->GetErrorHistory(), "Port 20 already occupied"));
    EXPECT_FALSE(second->Open(21, 3)) << "neither call nor listen";

    ChannelClass stream(9, CH_MODE_STREAM, 28672);
    EXPECT_FALSE(c.end->link->RegisterChannel(&stream));
    c.end->link.reset();
}

TEST_F(OEPLinkDataTest, FramesTheLinkIgnoresWhileOnline) {
    ConnectedC c;
    ASSERT_GE(c.local, 0);
    ASSERT_TRUE(c.end->peer.Write(Bytes{0x26}));          // KEEPALIVE with high nibble 2
    ASSERT_TRUE(c.end->peer.Write(PeerConfigInd(2000)));  // a second CONFIG_IND
    EXPECT_TRUE(c.end->peer.ReadFrame(500).empty());
    EXPECT_EQ(c.end->link->GetState(), OEP_ONLINE_S);
    ASSERT_EQ(c.channel->Send(Pattern(10), 1), 1);
    EXPECT_EQ(c.end->peer.ReadFrameWithCode(OEP_FRAME_DATA).size(), 15u);
}

}  // namespace
