/*
 * Exercises how the link comes up, or fails to, depending on the CONFIG_IND frames both sides
 * exchange. A test starts with Connect or with the peer's frame, reads the link's CONFIG_IND,
 * writes the peer's, and waits for COMM_CONNECT or COMM_DISCONECTED. The state, last error and
 * options are examined after that event, because the link changes them while the test runs.
 * Further tests cover negotiated limits in use, peers of older versions, a frame that comes too
 * early, and the bounds SetOptions enforces on local options.
 */
#include <gtest/gtest.h>

#include <string>

#include "OEPTestSupport.h"
#include "net/transport/tests/TraceCapture.h"
#include "net/link/OEPCloseReqShortFrameC.h"

namespace {

using namespace oeptest;

class OEPLinkEstablishTest : public LinkTest {};

TEST_F(OEPLinkEstablishTest, FirstFrameIsTheConfigIndThenTheLinkComesUp) {
    auto end = std::make_unique<PeerLinkC>(TestOptions());
    ASSERT_TRUE(end->link);
    EXPECT_EQ(end->link->GetState(), OEP_IDLE_S);
    ASSERT_TRUE(end->link->Connect(nullptr));
    // After the code and version 5 come max data 4091 (0x0F 0xFB), window 255, a zero byte, packet
    // window 7 and the value 4; everything else is zero up to 26 bytes.
    const Bytes golden = {0x05, 0x05, 0x0F, 0xFB, 0xFF, 0x00, 0x07, 0x04, 0, 0, 0, 0, 0,
                          0,    0,    0,    0,    0,    0,    0,    0,    0, 0, 0, 0, 0};
    EXPECT_EQ(end->peer.ReadBytes(26), golden);
    ASSERT_TRUE(end->peer.Write(PeerConfigInd()));
    EXPECT_EQ(NextCommEvent(*end->link), COMM_CONNECT);
    EXPECT_EQ(end->link->GetState(), OEP_ONLINE_S);
    OEPOptionsC options;
    ASSERT_TRUE(end->link->GetOptions(&options));
    EXPECT_EQ(options.peerVersion, 5u);
}

TEST_F(OEPLinkEstablishTest, PeerFirstThenConnectAnswersAndGoesOnline) {
    auto end = std::make_unique<PeerLinkC>(TestOptions());
    ASSERT_TRUE(end->link);
    OEPConfigIndFrameC peerConfig(4091, 255, 0, 7, 0, 0, "peer-ident", 0);
    ASSERT_TRUE(end->peer.Write(peerConfig));
    // The peer's frame has to be processed before Connect is called, otherwise the test would
    // follow the ordinary order with the link speaking first.
    ASSERT_TRUE(Eventually([&] { return end->link->GetState() == OEP_CONFIG_IND_RECEIVED_S; }));
    ASSERT_TRUE(end->link->Connect(nullptr));
    EXPECT_EQ(end->peer.ReadFrame()[0], 0x05);
    // The peer sends nothing more: its early CONFIG_IND is remembered, and sending the link's own
    // is enough to go online.
    EXPECT_EQ(NextCommEvent(*end->link), COMM_CONNECT);
    EXPECT_EQ(end->link->GetState(), OEP_ONLINE_S);
    OEPOptionsC options;
    end->link->GetOptions(&options);
    EXPECT_STREQ(options.peerIdent.CStr(), "peer-ident");
}

// A refused peer leaves the link in OEP_BAD_CONFIG_IND_RECEIVED_S, which the
// next event of any kind leaves for OEP_IDLE_S (the confirmation of the sent
// refusal may come first): the later connect fails either way.
TEST_F(OEPLinkEstablishTest, PeerFirstWithBadOptionsIsRefusedAndTheConnectFails) {
    auto end = std::make_unique<PeerLinkC>(TestOptions(1000));
    ASSERT_TRUE(end->link);
    // The second argument is the packet window, and 0 is not acceptable.
    ASSERT_TRUE(end->peer.Write(PeerConfigInd(4091, 0)));
    const Bytes refusal = end->peer.ReadFrame();
    ASSERT_EQ(refusal.size(), 26u);
    // Both bytes of max data are zero, which marks the CONFIG_IND as a refusal.
    EXPECT_EQ(refusal[2] | refusal[3], 0);
    ASSERT_TRUE(end->link->Connect(nullptr));
    EXPECT_EQ(NextCommEvent(*end->link), COMM_DISCONECTED);
    EXPECT_EQ(end->link->GetState(), OEP_IDLE_S);
    // Which error appears depends on whether the link had already gone back to idle when Connect
    // was called.
    EXPECT_TRUE(end->link->GetLastError() == OEP_ERR_WRONG_OPTIONS ||
                end->link->GetLastError() == OEP_ERR_ANSWER_TIMEOUT);
    EXPECT_TRUE(end->peer.WaitClosed());
}

TEST_F(OEPLinkEstablishTest, SmallerPeerOptionsAreNegotiatedDownAndUsed) {
    std::string trace;
    {
        auto capture = std::make_unique<TraceCapture>(1);  // before any thread starts
        auto traced = std::make_unique<PeerLinkC>(TestOptions());
        ASSERT_TRUE(PeerOnline(*traced, PeerConfigInd(2000, 4)));
        trace = capture->Text();  // the negotiation is traced before COMM_CONNECT
        traced.reset();           // every thread ends before the trace settings change back
    }
    EXPECT_NE(trace.find("OEP negotiated max data: 2000"), std::string::npos);
    EXPECT_NE(trace.find("OEP negotiated window  : 4"), std::string::npos);

    // A second link without tracing shows that the negotiated values are also stored and applied
    // to sending.
    auto end = std::make_unique<PeerLinkC>(TestOptions());
    ASSERT_TRUE(PeerOnline(*end, PeerConfigInd(2000, 4)));
    OEPOptionsC options;
    ASSERT_TRUE(end->link->GetOptions(&options));
    EXPECT_EQ(options.maxData, 2000);
    EXPECT_EQ(options.packetWindow, 4u);
    EXPECT_EQ(end->link->GetMaxPacketSize(), 2000u);

    auto channel = std::make_unique<UserChannelC>();
    ASSERT_GE(PeerAcceptsCall(*end, *channel, 11, 5), 0);
    // At 2000 bytes a piece, 10000 bytes need five pieces. Send refuses the whole message instead
    // of queuing part of it, so the 5000-byte message after it starts with an empty window and
    // goes out as 2000, 2000 and 1000.
    EXPECT_EQ(channel->Send(Pattern(10000), 1), 0) << "five pieces do not fit a window of four";
    ASSERT_EQ(channel->Send(Pattern(5000), 1), 1);
    std::vector<size_t> lengths;
    // Five header bytes come off each frame: sequence with code, two channel ids and a two-byte
    // length.
    for (int i = 0; i < 3; ++i) lengths.push_back(end->peer.ReadFrameWithCode(OEP_FRAME_DATA).size() - 5);
    EXPECT_EQ(lengths, (std::vector<size_t>{2000, 2000, 1000}));
    end->link.reset();
}

TEST_F(OEPLinkEstablishTest, DifferingOptionsWithoutNegotiationAreRefused) {
    OEPOptionsC options = TestOptions();
    // With negotiation off, the peer's 2000 against the local 4091 is enough to refuse; the
    // negotiating link above accepts the same size.
    options.negotiate = 0;
    auto end = std::make_unique<PeerLinkC>(options);
    ASSERT_TRUE(end->link);
    ASSERT_TRUE(end->link->Connect(nullptr));
    // Takes the link's own CONFIG_IND out of the stream, so the next frame read is the refusal.
    ASSERT_FALSE(end->peer.ReadFrame().empty());
    ASSERT_TRUE(end->peer.Write(PeerConfigInd(2000)));
    const Bytes refusal = end->peer.ReadFrame();
    ASSERT_EQ(refusal.size(), 26u);
    EXPECT_EQ(refusal[1], 5);
    EXPECT_EQ(refusal[2], 0);
    EXPECT_EQ(refusal[3], 0);
    EXPECT_EQ(NextCommEvent(*end->link), COMM_DISCONECTED);
    EXPECT_EQ(end->link->GetLastError(), OEP_ERR_WRONG_OPTIONS);
    EXPECT_EQ(end->link->GetState(), OEP_IDLE_S);
}

TEST_F(OEPLinkEstablishTest, PacketWindowOfZeroOrAboveSixteenIsBadOptions) {
    // The values just outside the accepted range of 1 to 16. Each needs a fresh link because a
    // refusal takes the link down.
    for (uint8_t window : {0, 17}) {
        auto end = std::make_unique<PeerLinkC>(TestOptions());
        ASSERT_TRUE(end->link);
        ASSERT_TRUE(end->link->Connect(nullptr));
        ASSERT_FALSE(end->peer.ReadFrame().empty());
        ASSERT_TRUE(end->peer.Write(PeerConfigInd(4091, window)));
        const Bytes refusal = end->peer.ReadFrame();
        ASSERT_EQ(refusal.size(), 26u) << int(window);
        EXPECT_EQ(refusal[2] | refusal[3], 0) << "a refusal CONFIG_IND";
        EXPECT_EQ(NextCommEvent(*end->link), COMM_DISCONECTED);
        EXPECT_EQ(end->link->GetLastError(), OEP_ERR_WRONG_OPTIONS) << int(window);
    }
}

TEST_F(OEPLinkEstablishTest, PeerRefusalTakesTheLinkDownAndIsKept) {
    auto end = std::make_unique<PeerLinkC>(TestOptions());
    ASSERT_TRUE(end->link);
    ASSERT_TRUE(end->link->Connect(nullptr));
    ASSERT_FALSE(end->peer.ReadFrame().empty());
    const auto start = Clock::now();
    // A refusal from the peer: max data 0, packet window 0, version 5 and refusal code 3. The link
    // reports OEP_ERR_OPTIONS_REJECTED here, while OEP_ERR_WRONG_OPTIONS is the error when the
    // link itself turns the peer down.
    ASSERT_TRUE(end->peer.Write(PeerConfigInd(0, 0, 5, 3)));
    EXPECT_EQ(NextCommEvent(*end->link), COMM_DISCONECTED);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(900)) << "the link pauses after a refusal";
    EXPECT_EQ(end->link->GetLastError(), OEP_ERR_OPTIONS_REJECTED);
    OEPOptionsC options;
    end->link->GetOptions(&options);
    // The peer's code survives the disconnect, so a caller can still ask why the link was refused.
    EXPECT_EQ(options.refusal, 3u);
    EXPECT_TRUE(end->peer.WaitClosed()) << "link loss closes the connection";
}

TEST_F(OEPLinkEstablishTest, OlderPeersGetTheFallbacks) {
    auto end = std::make_unique<PeerLinkC>(TestOptions());
    ASSERT_TRUE(PeerOnline(*end, PeerConfigInd(4091, 7, 4)));
    OEPOptionsC options;
    end->link->GetOptions(&options);
    EXPECT_EQ(options.peerVersion, 4u);
    EXPECT_EQ(options.reconnectDelay, 100u);
    EXPECT_EQ(options.reconnectAttempts, 7u);
    end.reset();

    // Version 2: CLOSE_REQ is two bytes long both ways.
    end = std::make_unique<PeerLinkC>(TestOptions());
    // The raw peer is set to version 2 as well as announcing it, since the length of a CLOSE_REQ
    // depends on the version.
    end->peer.SetVersion(2);
    ASSERT_TRUE(PeerOnline(*end, PeerConfigInd(4091, 7, 2)));
    auto first = std::make_unique<UserChannelC>();
    auto second = std::make_unique<UserChannelC>();
    const int local = PeerAcceptsCall(*end, *first, 11, 5);
    ASSERT_GE(local, 0);
    // The short form carries a single id, that of the receiver, so the link has to find the
    // channel by its local id alone.
    ASSERT_TRUE(end->peer.Write(OEPCloseReqShortFrameC(static_cast<uint8_t>(local))));
    EXPECT_TRUE(first->WaitFor(CH_CLOSED));
    ASSERT_GE(PeerAcceptsCall(*end, *second, 12, 6), 0);
    ASSERT_TRUE(second->channel.Close());
    // Just the peer's id 6 follows the code; a newer peer would get the link's own id as a third
    // byte.
    EXPECT_EQ(end->peer.ReadFrameWithCode(OEP_FRAME_CLOSE_REQ), (Bytes{0x02, 0x06}));
    EXPECT_TRUE(second->WaitFor(CH_CLOSED));
    EXPECT_NE(std::string(second->Info().History.CStr()).find("CLOSE_REQ v2 sent"), std::string::npos);
    end->link.reset();
}

TEST_F(OEPLinkEstablishTest, DataBeforeTheLinkIsUpIsAnUnexpectedFrame) {
    auto end = std::make_unique<PeerLinkC>(TestOptions());
    ASSERT_TRUE(end->link);
    ASSERT_TRUE(end->link->Connect(nullptr));
    ASSERT_FALSE(end->peer.ReadFrame().empty());
    // A complete DATA frame with sequence 0, a length of 1 and one payload byte. It is the state
    // that makes it unacceptable, and the 3 in the error text below is its frame code.
    ASSERT_TRUE(end->peer.Write(Bytes{0x03, 0x01, 0x02, 0x00, 0x01, 0xAA}));
    EXPECT_EQ(NextCommEvent(*end->link), COMM_DISCONECTED);
    EXPECT_EQ(end->link->GetLastError(), OEP_ERR_UNEXPECTED_FRAME);
    EXPECT_EQ(end->link->GetState(), OEP_IDLE_S);
    EXPECT_NE(std::string(end->link->GetErrorHistory().CStr())
                  .find("OEP Error: UNEXPECTED FRAME: 3 in state OEP_CONFIGURING_S. State log: \n"),
              std::string::npos);
}

TEST_F(OEPLinkEstablishTest, OptionsOutsideTheirBoundsAreRefused) {
    auto end = std::make_unique<PeerLinkC>(TestOptions());
    ASSERT_TRUE(end->link);
    // Each case changes the valid test options in one respect, except the one that also sets max
    // data to its upper limit of 4091. An inactivity timeout of 0 is accepted although 999 is too
    // small, so zero is exempt from the minimum.
    struct CaseC {
        const char* name;
        void (*change)(OEPOptionsC&);
        bool accepted;
    } cases[] = {
        {"maxData 4092", [](OEPOptionsC& o) { o.maxData = 4092; }, false},
        {"maxData 0", [](OEPOptionsC& o) { o.maxData = 0; }, false},
        {"answerTimeout 999", [](OEPOptionsC& o) { o.answerTimeout = 999; }, false},
        {"keepAliveInterval 500", [](OEPOptionsC& o) { o.keepAliveInterval = 500; }, false},
        {"inactivityTimeout 999", [](OEPOptionsC& o) { o.inactivityTimeout = 999; }, false},
        {"packetWindow 0", [](OEPOptionsC& o) { o.packetWindow = 0; }, false},
        {"packetWindow 17", [](OEPOptionsC& o) { o.packetWindow = 17; }, false},
        {"maxData 4091, inactivity 0", [](OEPOptionsC& o) { o.maxData = 4091; o.inactivityTimeout = 0; }, true},
        {"packetWindow 16", [](OEPOptionsC& o) { o.packetWindow = 16; }, true},
    };
    for (const CaseC& c : cases) {
        // The ident tells which set is in force. A valid set marked "before" is stored first, then
        // the changed one marked "after" is offered; a refusal must leave "before" in place, which
        // shows that rejected options are not partly applied.
        OEPOptionsC options = TestOptions();
        options.ident = "before";
        ASSERT_TRUE(end->link->SetOptions(&options));
        c.change(options);
        options.ident = "after";
        EXPECT_EQ(end->link->SetOptions(&options), c.accepted) << c.name;
        OEPOptionsC now;
        end->link->GetOptions(&now);
        EXPECT_STREQ(now.ident.CStr(), c.accepted ? "after" : "before") << c.name;
    }
    // A number that is no state gets a fixed text, so a caller can print the result without
    // checking the number first.
    EXPECT_STREQ(OEPStateName(7), "Error:variable out of range");
}

}  // namespace
