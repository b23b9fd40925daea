/*
 * Exercises how channels are opened, refused, retried and closed on an online link, against a raw
 * peer whose frames the test reads and writes itself. Each test first brings the link up with
 * PeerOnline, then either lets the peer send a CONNECT_REQ or has a channel call out, and checks
 * the answering frames, channel events and timing. User channels are declared before the link and
 * so outlive it, since the link works with the channels registered on it. Protocol handles go the
 * other way and are destroyed while their link still exists.
 */
#include <gtest/gtest.h>

#include <string>

#include "OEPTestSupport.h"
#include "net/link/OEPNetProtocolC.h"

namespace {

using namespace oeptest;

class OEPLinkChannelsTest : public LinkTest {};

// Nobody listens on port 11, so the link keeps the request until the hold time ends and then
// answers with result 1 for the peer's id 9. The bound of 850 ms leaves 50 ms of slack under the
// 900 ms hold. A refused request must not disturb the link itself.
TEST_F(OEPLinkChannelsTest, RequestWithoutListenerIsHeldThenRefusedAfterTheHoldTime) {
    auto end = std::make_unique<PeerLinkC>(TestOptions(1000));  // hold time 900 ms
    ASSERT_TRUE(PeerOnline(*end));
    const auto start = Clock::now();
    ASSERT_TRUE(end->peer.Write(OEPConnectReqFrameC(11, 9)));
    EXPECT_EQ(end->peer.ReadFrame(), (Bytes{0x01, 0x01, 0x09, 0x00}));
    EXPECT_GE(MsSince(start), 850);
    EXPECT_EQ(end->link->GetState(), OEP_ONLINE_S);
}

TEST_F(OEPLinkChannelsTest, HeldRequestIsAcceptedByALaterListen) {
    auto channel = std::make_unique<UserChannelC>();
    auto end = std::make_unique<PeerLinkC>(TestOptions(1000));
    ASSERT_TRUE(PeerOnline(*end));
    ASSERT_TRUE(end->peer.Write(OEPConnectReqFrameC(11, 9)));
    // Well inside the 900 ms hold time, so the request is still waiting when the listener opens.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_TRUE(end->link->RegisterChannel(&channel->channel));
    ASSERT_TRUE(channel->Open(11, OEP_OPEN_LISTEN));
    const Bytes accepted = end->peer.ReadFrame();
    ASSERT_EQ(accepted.size(), 4u);
    EXPECT_EQ(accepted[1], 0);
    EXPECT_EQ(accepted[2], 9);
    EXPECT_EQ(accepted[3], channel->Info().LChannel);
    EXPECT_TRUE(channel->WaitFor(CH_OPENED));
    EXPECT_EQ(channel->Info().RChannel, 9);
    // The wait is longer than the hold time, so a hold timer left running after the accept would
    // show up here as a second answer.
    EXPECT_TRUE(end->peer.ReadFrame(1500).empty()) << "no refusal follows once accepted";
    end->link.reset();
}

TEST_F(OEPLinkChannelsTest, OldPeerIsRefusedAtOnce) {
    auto end = std::make_unique<PeerLinkC>(TestOptions());
    // The third argument is the peer's protocol version, here 3.
    ASSERT_TRUE(PeerOnline(*end, PeerConfigInd(4091, 7, 3)));
    ASSERT_TRUE(end->peer.Write(OEPConnectReqFrameC(11, 9)));
    EXPECT_EQ(end->peer.ReadFrame(2000), (Bytes{0x01, 0x01, 0x09, 0x00}));
}

TEST_F(OEPLinkChannelsTest, RefusedCallIsRetriedTwiceThenClosed) {
    auto channel = std::make_unique<UserChannelC>();
    auto end = std::make_unique<PeerLinkC>(TestOptions());
    ASSERT_TRUE(PeerOnline(*end));
    ASSERT_TRUE(end->link->RegisterChannel(&channel->channel));
    ASSERT_TRUE(channel->Open(11, OEP_OPEN_CALL));
    std::vector<long long> gaps;
    Clock::time_point last;
    // Three attempts in all: the first call and two retries, which gives two gaps to measure. Each
    // refusal echoes request[3], the caller's local id, because that is how the confirmation names
    // the channel it answers.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const Bytes request = end->peer.ReadFrameWithCode(OEP_FRAME_CONNECT_REQ);
        ASSERT_EQ(request.size(), 4u) << attempt;
        EXPECT_EQ(request[2], 11);
        if (attempt > 0) gaps.push_back(MsSince(last));
        last = Clock::now();
        ASSERT_TRUE(end->peer.Write(OEPConnectConfFrameC(OEPConnectConfFrameC::REFUSED_FOR_NOW, request[3], 0)));
    }
    EXPECT_TRUE(channel->WaitFor(CH_CLOSED));
    for (long long gap : gaps) EXPECT_GE(gap, 450);
    EXPECT_TRUE(Contains(channel->Info().History, "Max. reconnections reached"));
    // 800 ms is well past the 450 ms lower bound checked for a gap.
    EXPECT_TRUE(end->peer.ReadFrame(800).empty()) << "no fourth attempt";
    end->link.reset();
}

TEST_F(OEPLinkChannelsTest, OldPeerRetriesWithADoublingDelay) {
    auto channel = std::make_unique<UserChannelC>();
    auto end = std::make_unique<PeerLinkC>(TestOptions());
    ASSERT_TRUE(PeerOnline(*end, PeerConfigInd(4091, 7, 4)));
    ASSERT_TRUE(end->link->RegisterChannel(&channel->channel));  // after the link came up: 100 ms, 7 times
    ASSERT_TRUE(channel->Open(11, OEP_OPEN_CALL));
    std::vector<long long> gaps;
    Clock::time_point last;
    // Four attempts give three gaps and stop before the retries run out, so the channel is still
    // calling when the link is reset.
    for (int attempt = 0; attempt < 4; ++attempt) {
        const Bytes request = end->peer.ReadFrameWithCode(OEP_FRAME_CONNECT_REQ);
        ASSERT_EQ(request.size(), 4u) << attempt;
        if (attempt > 0) gaps.push_back(MsSince(last));
        last = Clock::now();
        ASSERT_TRUE(end->peer.Write(OEPConnectConfFrameC(OEPConnectConfFrameC::REFUSED_FOR_NOW, request[3], 0)));
    }
    ASSERT_EQ(gaps.size(), 3u);
    // The nominal delays are 100, 200 and 400 ms; each bound sits 20 ms lower to allow for timer
    // slack.
    EXPECT_GE(gaps[0], 80);
    EXPECT_GE(gaps[1], 180);
    EXPECT_GE(gaps[2], 380);
    EXPECT_LT(gaps[0], gaps[2]);
    end->link.reset();
}

TEST_F(OEPLinkChannelsTest, UnansweredCallIsClosedWhenTheAnswerTimerExpires) {
    auto channel = std::make_unique<UserChannelC>();
    auto end = std::make_unique<PeerLinkC>(TestOptions(1000));
    ASSERT_TRUE(PeerOnline(*end));
    ASSERT_TRUE(end->link->RegisterChannel(&channel->channel));
    ASSERT_TRUE(channel->Open(11, OEP_OPEN_CALL));
    ASSERT_EQ(end->peer.ReadFrameWithCode(OEP_FRAME_CONNECT_REQ).size(), 4u);
    // The clock starts after the request has been read, a little later than the link sent it, so
    // the lower bound stays 100 ms below the 1000 ms given to TestOptions.
    const auto start = Clock::now();
    EXPECT_TRUE(channel->WaitFor(CH_CLOSED, 5000)) << "a caller never waits for its channel forever";
    EXPECT_GE(MsSince(start), 900);
    EXPECT_TRUE(Contains(channel->Info().History, "Answer timer expired"));
    EXPECT_EQ(end->link->GetState(), OEP_ONLINE_S);
    end->link.reset();
}

// No channel has local id 99. The link answers with a CLOSE_REQ that swaps the ids, addressed to
// the peer's 5 and coming from 99 (0x63), so the peer can drop its side, and the link stays
// online.
TEST_F(OEPLinkChannelsTest, ConfirmationForAnUnknownChannelGetsAnEmergencyClose) {
    auto end = std::make_unique<PeerLinkC>(TestOptions());
    ASSERT_TRUE(PeerOnline(*end));
    ASSERT_TRUE(end->peer.Write(OEPConnectConfFrameC(OEPConnectConfFrameC::REFUSED_FOR_NOW, 99, 5)));
    EXPECT_EQ(end->peer.ReadFrame(), (Bytes{0x02, 0x05, 0x63}));
    EXPECT_EQ(end->link->GetState(), OEP_ONLINE_S);
}

// A connected calling channel holds its pair of ids, so an incoming channel
// from the same peer id never gets the same pair.
TEST_F(OEPLinkChannelsTest, CallingChannelsHoldTheirPair) {
    auto caller = std::make_unique<UserChannelC>();
    auto listener = std::make_unique<UserChannelC>();
    auto end = std::make_unique<PeerLinkC>(TestOptions());
    ASSERT_TRUE(PeerOnline(*end));
    const int callerLocal = PeerAcceptsCall(*end, *caller, 11, 9);
    ASSERT_GE(callerLocal, 0);
    // Open the listener until it starts from the caller's local id.
    ASSERT_TRUE(end->link->RegisterChannel(&listener->channel));
    uint16_t port = 100;
    // Reopening on a new port moves the listener to another local id. Local ids are one byte, so
    // 300 rounds are more than the 256 values there are, and the assertion after the loop catches
    // a search that never met the caller's id.
    for (int i = 0; i < 300; ++i) {
        ASSERT_TRUE(listener->Open(++port, OEP_OPEN_LISTEN));
        if (listener->Info().LChannel == callerLocal) break;
    }
    ASSERT_EQ(listener->Info().LChannel, callerLocal);
    // The peer reuses id 9, the one it gave to the caller's channel. Keeping the listener's
    // current local id would produce the caller's pair again, so the link has to pick another
    // before it accepts.
    ASSERT_TRUE(end->peer.Write(OEPConnectReqFrameC(port, 9)));
    const Bytes accepted = end->peer.ReadFrameWithCode(OEP_FRAME_CONNECT_CONF);
    ASSERT_EQ(accepted.size(), 4u);
    EXPECT_EQ(accepted[1], 0);
    EXPECT_NE(accepted[3], callerLocal);
    EXPECT_TRUE(listener->WaitFor(CH_OPENED));
    end->link.reset();
}

// Local ids are one byte: once all 256 are paired with a peer id, the next
// request from that id is refused (result 2) instead of getting a wrapped id.
TEST_F(OEPLinkChannelsTest, NoLocalIdLeftIsARefusal) {
    // One listener more than the 256 possible local ids, so just the last request finds none free.
    constexpr int kListeners = 257;
    auto channels = std::make_unique<UserChannelC[]>(kListeners);
    auto end = std::make_unique<PeerLinkC>(TestOptions());
    ASSERT_TRUE(PeerOnline(*end));
    std::vector<bool> used(256, false);
    for (int i = 0; i < kListeners; ++i) {
        ASSERT_TRUE(end->link->RegisterChannel(&channels[i].channel));
        ASSERT_TRUE(channels[i].Open(static_cast<uint16_t>(1000 + i), OEP_OPEN_LISTEN));
        // The port differs for each listener while the peer id stays 7, so every accepted request
        // uses up one more local id for that peer id.
        ASSERT_TRUE(end->peer.Write(OEPConnectReqFrameC(static_cast<uint16_t>(1000 + i), 7)));
        const Bytes answer = end->peer.ReadFrameWithCode(OEP_FRAME_CONNECT_CONF);
        ASSERT_EQ(answer.size(), 4u);
        if (i < 256) {
            ASSERT_EQ(answer[1], 0) << i;
            EXPECT_FALSE(used[answer[3]]) << "local id " << int(answer[3]) << " given twice";
            used[answer[3]] = true;
        } else {
            EXPECT_EQ(answer, (Bytes{0x01, 0x02, 0x07, 0x00}));
        }
    }
    EXPECT_EQ(end->link->GetState(), OEP_ONLINE_S);
    end->link.reset();
}

// The inner block ends the handle's life before the clock is read, so the time covers both its
// creation and its release. With no open channel there is no close to send and nothing to wait
// for.
TEST_F(OEPLinkChannelsTest, HandleOfAChannelNeverOpenedIsReleasedAtOnce) {
    auto end = std::make_unique<PeerLinkC>(TestOptions());
    ASSERT_TRUE(PeerOnline(*end));
    const auto start = Clock::now();
    {
        OEPNetProtocolC handle(end->link.get(), CH_MODE_MESSAGE, 28672);
        EXPECT_EQ(handle.Channel()->Transport(), end->link.get());
    }
    EXPECT_LT(MsSince(start), 400);
}

// Opens the handle's channel on port 0, the peer confirming; the channel
// number the link chose, or -1.
int OpenHandleChannel(PeerLinkC& end, OEPNetProtocolC& handle) {
    OEPOpenRequestC request{0, OEP_OPEN_CALL};
    if (!handle.Channel()->Open(&request)) return -1;
    const Bytes connect = end.peer.ReadFrameWithCode(OEP_FRAME_CONNECT_REQ);
    // The size is tested first because the rest indexes byte 3. That byte is compared with itself,
    // which leaves the number to the link while the code and the zero port must match.
    if (connect.size() != 4 || connect != (Bytes{0x00, 0x00, 0x00, connect[3]})) return -1;
    // The peer takes id 4, which the tests below expect as the destination byte of the CLOSE_REQ.
    if (!end.peer.Write(OEPConnectConfFrameC(0, connect[3], 4))) return -1;
    if (!Eventually([&] { return handle.Channel()->GetEvent(nullptr) == CH_OPENED; })) return -1;
    return connect[3];
}

TEST_F(OEPLinkChannelsTest, HandleClosesItsOpenChannelAndReleasesIt) {
    auto end = std::make_unique<PeerLinkC>(TestOptions());
    ASSERT_TRUE(PeerOnline(*end));
    auto handle = std::make_unique<OEPNetProtocolC>(end->link.get(), CH_MODE_MESSAGE, 28672);
    const int number = OpenHandleChannel(*end, *handle);
    ASSERT_GE(number, 0);
    const auto start = Clock::now();
    handle.reset();
    EXPECT_LT(MsSince(start), 2000);
    // The close must reach the peer although the handle is already gone: code 2, the peer's id 4,
    // then the link's own number.
    EXPECT_EQ(end->peer.ReadFrameWithCode(OEP_FRAME_CLOSE_REQ), (Bytes{0x02, 0x04, static_cast<uint8_t>(number)}));
}

// The peer never confirms the handle's last message: the close goes out after
// the link's close silence, and the handle does not wait longer.
TEST_F(OEPLinkChannelsTest, HandleOfASilentPeerIsReleasedAfterTheCloseSilence) {
    auto end = std::make_unique<PeerLinkC>(TestOptions());
    ASSERT_TRUE(PeerOnline(*end));
    auto handle = std::make_unique<OEPNetProtocolC>(end->link.get(), CH_MODE_MESSAGE, 28672);
    // Taken for sending only; it is not used again once the handle is reset.
    ChannelClass* channel = handle->Channel();
    const int number = OpenHandleChannel(*end, *handle);
    ASSERT_GE(number, 0);
    const Bytes message = Pattern(20);
    ASSERT_EQ(channel->Send(message.data(), static_cast<uint32_t>(message.size()), 1, 0), 1);
    // The DATA frame is read but never confirmed, which leaves one piece outstanding and makes the
    // close wait.
    ASSERT_FALSE(end->peer.ReadFrameWithCode(OEP_FRAME_DATA).empty());
    const auto start = Clock::now();
    handle.reset();
    EXPECT_GE(MsSince(start), OEPLinkC::kCloseSilenceMs - 100);
    EXPECT_LT(MsSince(start), OEPLinkC::kCloseSilenceMs + 1500);
    EXPECT_EQ(end->peer.ReadFrameWithCode(OEP_FRAME_CLOSE_REQ), (Bytes{0x02, 0x04, static_cast<uint8_t>(number)}));
}

}  // namespace
