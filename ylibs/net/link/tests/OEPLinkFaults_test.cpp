/*
 * Puts one real link opposite a raw socket peer that breaks the protocol or goes silent, and
 * checks how the link ends: the error it keeps, the text in its history, and the closing of
 * channel and connection. Most tests start from ConnectedC, which brings the link online and opens
 * one call channel; they then write a hand-made frame or just wait, and finish by expecting the
 * disconnect. Time-outs are cut to about a second through the options. The last test leaves the
 * link healthy and examines its trace instead.
 */
#include <gtest/gtest.h>

#include <dirent.h>

#include <string>

#include "OEPTestSupport.h"
#include "net/transport/tests/TraceCapture.h"
#include "net/link/OEPDataFrameC.h"
#include "net/link/OEPKeepAliveFrameC.h"

namespace {

using namespace oeptest;

class OEPLinkFaultsTest : public LinkTest {};

Bytes Data(uint8_t sequence, uint8_t dst, uint8_t src, const Bytes& payload) {
    return Encoded(OEPDataFrameC(sequence, dst, src, payload.data(), static_cast<unsigned>(payload.size())));
}

// A link online with a raw peer and one connected channel (the peer's id 5).
struct ConnectedC {
    // A constructor cannot use ASSERT, so a failed step shows only as local staying -1. That is
    // why the tests check c.local before anything else. The call goes to port 11.
    explicit ConnectedC(const OEPOptionsC& options = TestOptions(), const Bytes& peerConfig = PeerConfigInd())
        : channel(std::make_unique<UserChannelC>()), end(std::make_unique<PeerLinkC>(options)) {
        if (PeerOnline(*end, peerConfig)) local = PeerAcceptsCall(*end, *channel, 11, 5);
    }
    ~ConnectedC() { end.reset(); }

    // The link went down: COMM_DISCONECTED, the channel closed, the connection too.
    void ExpectLinkDown() {
        EXPECT_EQ(NextCommEvent(*end->link), COMM_DISCONECTED);
        EXPECT_TRUE(channel->WaitFor(CH_CLOSED));
        EXPECT_TRUE(Contains(channel->Info().History, "LinkDown\n"));
        EXPECT_TRUE(end->peer.WaitClosed());
    }

    std::unique_ptr<UserChannelC> channel;  // outlives the link
    std::unique_ptr<PeerLinkC> end;
    int local = -1;
};

TEST_F(OEPLinkFaultsTest, InvalidFrameCodeTakesTheLinkDown) {
    ConnectedC c;
    ASSERT_GE(c.local, 0);
    // The low four bits of the first byte are the frame code. The link knows no code 9, so this
    // single byte is enough to end it.
    ASSERT_TRUE(c.end->peer.Write(Bytes{0x09}));
    c.ExpectLinkDown();
    EXPECT_EQ(c.end->link->GetLastError(), OEP_ERR_INVALID_FRAME);
    EXPECT_TRUE(Contains(c.end->link->GetErrorHistory(), "OEP invalid frame: 09"));
}

TEST_F(OEPLinkFaultsTest, OutOfSequenceDataTakesTheLinkDown) {
    ConnectedC c;
    ASSERT_GE(c.local, 0);
    // This is the first data frame on the channel, so the link expects sequence 0 and must not
    // accept 1.
    ASSERT_TRUE(c.end->peer.Write(Data(1, static_cast<uint8_t>(c.local), 5, Bytes{1, 2, 3})));
    c.ExpectLinkDown();
    EXPECT_EQ(c.end->link->GetLastError(), OEP_ERR_LINK_DOWN);
    EXPECT_TRUE(Contains(c.end->link->GetErrorHistory(), "Unexpected seq. no. received: 1, expected: 0."));
}

// The header is the code, destination id, source id and a two-byte length, high byte first: 0x4E20
// is 20000, far above the 4091 bytes agreed by default.
TEST_F(OEPLinkFaultsTest, DataHeaderWithAHugeLengthTakesTheLinkDownAtOnce) {
    ConnectedC c;
    ASSERT_GE(c.local, 0);
    // Only the header: the link must not wait for 20000 bytes that never come.
    ASSERT_TRUE(c.end->peer.Write(Bytes{0x03, static_cast<uint8_t>(c.local), 5, 0x4E, 0x20}));
    c.ExpectLinkDown();
}

TEST_F(OEPLinkFaultsTest, DataLongerThanTheNegotiatedMaxDataTakesTheLinkDown) {
    // The peer announces 2000, so 3000 bytes are too many here although they would fit the default
    // of 4091.
    ConnectedC c(TestOptions(), PeerConfigInd(2000));
    ASSERT_GE(c.local, 0);
    ASSERT_TRUE(c.end->peer.Write(Data(0, static_cast<uint8_t>(c.local), 5, Pattern(3000))));
    c.ExpectLinkDown();
    Bytes piece;
    EXPECT_FALSE(c.channel->ReceiveOne(&piece)) << "nothing of it was delivered";
}

TEST_F(OEPLinkFaultsTest, DataBeyondTheWindowTakesTheLinkDown) {
    ConnectedC c;
    ASSERT_GE(c.local, 0);
    // The user never receives, so nothing is confirmed and the window of 7 stays full. Frames 0 to
    // 6 fill it; the eighth, with sequence 0 again, is one too many.
    for (uint8_t i = 0; i < 8; ++i)
        ASSERT_TRUE(c.end->peer.Write(Data(i % 7, static_cast<uint8_t>(c.local), 5, Bytes(10, i))));
    c.ExpectLinkDown();
    EXPECT_TRUE(Contains(c.end->link->GetErrorHistory(), "beyond the window"));
}

TEST_F(OEPLinkFaultsTest, SilentPeerEndsInAnAnswerTimeout) {
    // ConnectedC would not do here: the peer accepts the TCP connection but never sends its
    // CONFIG_IND, so the link waits out the 1000 ms answer time-out.
    auto end = std::make_unique<PeerLinkC>(TestOptions(1000));
    ASSERT_TRUE(end->link);
    const auto start = Clock::now();
    ASSERT_TRUE(end->link->Connect(nullptr));
    EXPECT_EQ(NextCommEvent(*end->link), COMM_DISCONECTED);
    EXPECT_GE(MsSince(start), 900);
    EXPECT_LT(MsSince(start), 3000);
    EXPECT_EQ(end->link->GetLastError(), OEP_ERR_ANSWER_TIMEOUT);
    EXPECT_EQ(end->link->GetState(), OEP_IDLE_S);
    EXPECT_TRUE(end->peer.WaitClosed());
}

TEST_F(OEPLinkFaultsTest, InactivityEndsTheLink) {
    OEPOptionsC options = TestOptions();
    options.inactivityTimeout = 1000;
    ConnectedC c(options);
    ASSERT_GE(c.local, 0);
    // The last frame passed slightly before this point, so the measured time may be a little under
    // 1000 ms; the bound of 800 allows for that.
    const auto start = Clock::now();
    c.ExpectLinkDown();
    EXPECT_GE(MsSince(start), 800);
    EXPECT_EQ(c.end->link->GetLastError(), OEP_ERR_INACTIVITY_TIMEOUT);
}

TEST_F(OEPLinkFaultsTest, KeepAliveProbesAnIdlePeerAndEndsAnUnansweredOne) {
    OEPOptionsC options = TestOptions();
    options.keepAliveInterval = 1000;
    ConnectedC c(options);
    ASSERT_GE(c.local, 0);
    // A request of the peer is answered whatever the own settings are.
    ASSERT_TRUE(c.end->peer.Write(OEPKeepAliveFrameC(OEPKeepAliveFrameC::REQUEST)));
    // 0x16 is the link's confirmation and 0x06 its own request: both have code 6 in the low bits,
    // and the upper bits tell them apart.
    EXPECT_EQ(c.end->peer.ReadFrame(), (Bytes{0x16}));
    EXPECT_EQ(c.end->peer.ReadFrame(3000), (Bytes{0x06}));
    // Confirming the first probe keeps the link up, so a second one follows. That one stays
    // unanswered and ends the link.
    ASSERT_TRUE(c.end->peer.Write(OEPKeepAliveFrameC(OEPKeepAliveFrameC::CONFIRM)));
    EXPECT_EQ(c.end->peer.ReadFrame(3000), (Bytes{0x06}));
    const auto start = Clock::now();
    EXPECT_EQ(NextCommEvent(*c.end->link), COMM_DISCONECTED);
    EXPECT_GE(MsSince(start), 800);
    EXPECT_EQ(c.end->link->GetLastError(), OEP_ERR_KEEPALIVE_TIMEOUT);
    EXPECT_TRUE(c.channel->WaitFor(CH_CLOSED));
}

TEST_F(OEPLinkFaultsTest, KeepAliveIsNotUsedWithAVersionThreePeer) {
    OEPOptionsC options = TestOptions();
    options.keepAliveInterval = 1000;
    ConnectedC c(options, PeerConfigInd(4091, 7, 3));
    ASSERT_GE(c.local, 0);
    // 2500 ms spans two full intervals, so a probe would have shown up by now.
    EXPECT_TRUE(c.end->peer.ReadFrame(2500).empty());
    EXPECT_EQ(c.end->link->GetState(), OEP_ONLINE_S);
}

// Counts the entries of the working directory whose names begin with "frames"; rfind from position
// 0 can match only at the start. A folder that cannot be opened counts as 0.
int FramesDumpFiles() {
    int count = 0;
    if (DIR* folder = opendir(".")) {
        while (dirent* entry = readdir(folder)) count += std::string(entry->d_name).rfind("frames", 0) == 0;
        closedir(folder);
    }
    return count;
}

// Frames above the secure channel are clear text: a trace shows no more of a
// frame than its header and a few bytes, and no frame-dump file is written.
TEST_F(OEPLinkFaultsTest, TracesShowOnlyTheHeadOfAFrame) {
    // Counted beforehand, so files left by earlier runs do not matter.
    const int dumpFiles = FramesDumpFiles();
    const Bytes secret = {0xC5, 0xE1, 0xC7, 0xE2, 0xD7, 0xC1, 0xE2, 0xE2};
    std::string trace;
    {
        auto capture = std::make_unique<TraceCapture>(9);
        ConnectedC c;
        ASSERT_GE(c.local, 0);
        // Twenty filler bytes after the 5-byte header put the marker at offset 25, past the part a
        // trace may show.
        Bytes payload(20, 0x11);
        payload.insert(payload.end(), secret.begin(), secret.end());
        ASSERT_EQ(c.channel->Send(payload, 1), 1);
        ASSERT_EQ(c.end->peer.ReadFrameWithCode(OEP_FRAME_DATA).size(), payload.size() + 5);
        ASSERT_TRUE(c.end->peer.Write(Data(0, static_cast<uint8_t>(c.local), 5, payload)));
        Bytes received;
        ASSERT_TRUE(Eventually([&] { return c.channel->ReceiveOne(&received); }));
        EXPECT_EQ(received, payload);
        // The link ends before the trace is read, so the text also holds what it logs while
        // closing.
        c.end.reset();
        trace = capture->Text();
    }
    // Without these two checks an empty trace would pass the search for the marker.
    EXPECT_NE(trace.find("--DFS"), std::string::npos) << "the sent frame was dumped";
    EXPECT_NE(trace.find("--DFR"), std::string::npos) << "the received frame was dumped";
    EXPECT_EQ(trace.find("C5 E1 C7"), std::string::npos) << "bytes past the head never appear";
    EXPECT_EQ(trace.find("c5 e1 c7"), std::string::npos);
    EXPECT_EQ(FramesDumpFiles(), dumpFiles);
}

}  // namespace
