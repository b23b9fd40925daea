/*
 * Tests what secure channels do with data once the handshake is over: bytes sent on one end must
 * come out at the other exactly once, in order and unchanged. The first cases join two real
 * channels through in-memory transports, open both and compare what each user received, with a
 * late handshake frame, a closed transport or refused sends in between. The fixture cases set one
 * real channel against a scripted peer that builds its frames by hand, so that frame size,
 * delivery and checksum can be chosen. Random draws are fixed wherever a case depends on which end
 * is client, and the lower draw is the client.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "YSSChannelPair.h"
#include "net/secure/YSSDataPacketFrameC.h"
#include "net/secure/YSSOptionsReqFrameC.h"

using namespace yss_test;

namespace {

// The key goes in before the checksum is computed, because the receiver checks the frame with that
// same key. The bytes are copied out last, so the result no longer depends on the frame.
Bytes FrameBytes(YSSFrameC& frame, const uint8_t* key) {
    frame.SetKey(key);
    frame.ComputeCRC();
    return Bytes(frame.Message(), frame.Message() + frame.EncodedLength());
}

}  // namespace

TEST(YSSDataPath, DataArrivingWithTheLastHandshakeFrameIsDecipheredOnce) {
    auto pairHolder = std::make_unique<ChannelPairC>();
    ChannelPairC& pair = *pairHolder;
    pair.ForceRandom(10, 20);  // A client: the server's last frame goes to A
    MemoryTransportC* toClient = &pair.transportA;
    // From the server's last handshake frame on, hold what reaches the client.
    // Only once: enciphered data sent later may begin with the same byte.
    auto armed = std::make_shared<std::atomic<bool>>(true);
    // The hook runs before the frame is delivered, so the hold catches this very frame as well as
    // the data behind it. Returning true lets the frame go out.
    pair.transportB.SetSendHook([toClient, armed](Bytes& bytes) {
        if (!bytes.empty() && bytes[0] == YFC_STREAMTESTOK && armed->exchange(false)) toClient->Hold(true);
        return true;
    });
    pair.Open();
    // Only the server is waited for here; the client cannot open while the frame it needs is held.
    ASSERT_TRUE(pair.userB->WaitOpened());
    ASSERT_FALSE(armed->load());  // the client's end is held
    const Bytes early = Pattern(1500, 5);
    SendAll(*pair.b, early);
    ASSERT_TRUE(Eventually([&] { return pair.transportB.Wire().size() >= 1500; }, kHandshakeMs));
    toClient->Hold(false);  // the frame and the data reach the client together
    ASSERT_TRUE(pair.userA->WaitOpened());
    ASSERT_TRUE(pair.userA->WaitReceived(early.size()));
    // Bytes deciphered twice, or handed up still enciphered, would differ from the pattern here.
    EXPECT_EQ(pair.userA->Received(), early);
    // And the stream goes on in step.
    const Bytes later = Pattern(3000, 6);
    // Received() keeps adding up, so the wait is for 1500 + 3000 = 4500 bytes and the comparison
    // covers both sends.
    SendAll(*pair.b, later);
    ASSERT_TRUE(pair.userA->WaitReceived(early.size() + later.size()));
    Bytes all = early;
    all.insert(all.end(), later.begin(), later.end());
    EXPECT_EQ(pair.userA->Received(), all);
}

TEST(YSSDataPath, AnOptionsFrameAfterTheOpeningChangesNothing) {
    YSSParametersC parameters = LinkParameters();
    parameters.ModeByte = 0;  // frames stay frames after the handshake
    auto pairHolder = std::make_unique<ChannelPairC>(parameters, parameters);
    ChannelPairC& pair = *pairHolder;
    pair.ForceRandom(10, 20);
    pair.Open();
    ASSERT_TRUE(pair.WaitOpened());
    // A well-formed "options accepted, no high security" that nobody asked for.
    std::unique_ptr<YSSFrameC> downgrade = CreateYSSFrame(YFC_OPTIONSOK);
    // Injecting into A's transport makes the frame reach A as if B had sent it. Its checksum is
    // made with the shared key, so it cannot be turned away as damaged and A has to ignore it for
    // what it says.
    pair.transportA.Inject(FrameBytes(*downgrade, parameters.Key));
    const Bytes fromA = Pattern(6000, 11), fromB = Pattern(6000, 12);
    SendAll(*pair.a, fromA);
    SendAll(*pair.b, fromB);
    ASSERT_TRUE(pair.userB->WaitReceived(fromA.size()));
    ASSERT_TRUE(pair.userA->WaitReceived(fromB.size()));
    EXPECT_EQ(pair.userB->Received(), fromA);
    EXPECT_EQ(pair.userA->Received(), fromB);
    // The first 32 plain bytes must not show up in what A sent, which they would if the frame had
    // switched encryption off.
    EXPECT_FALSE(Contains(pair.transportA.Wire(), Bytes(fromA.begin(), fromA.begin() + 32)));
}

TEST(YSSDataPath, ClosedTransportResetsTheChannelForANewOpen) {
    auto pairHolder = std::make_unique<ChannelPairC>();
    ChannelPairC& pair = *pairHolder;
    pair.Open();
    ASSERT_TRUE(pair.WaitOpened());
    const Bytes first = Pattern(2000, 21);
    SendAll(*pair.a, first);
    ASSERT_TRUE(pair.userB->WaitReceived(first.size()));
    // Closing one end is enough: both users are told, and both channels must then be ready for
    // another opening.
    pair.transportA.Close();
    ASSERT_TRUE(pair.userA->WaitClosed());
    ASSERT_TRUE(pair.userB->WaitClosed());
    // The 0 says that the channel is not ready, yet the ten bytes are kept and go out after the
    // next opening.
    EXPECT_EQ(pair.a->Send(first.data(), 10, 1, 0), 0);  // no longer ready
    pair.transportA.Reopen();
    pair.transportB.Reopen();
    // Clearing the users makes their received bytes count from zero again, so the first 2000 do
    // not mix with the second session.
    pair.userA->Clear();
    pair.userB->Clear();
    // A drew the higher number this time and becomes the server.
    pair.ForceRandom(50, 40);  // other roles this time
    pair.Open();
    ASSERT_TRUE(pair.WaitOpened());
    const Bytes second = Pattern(4000, 22), back = Pattern(4000, 23);
    SendAll(*pair.a, second);
    SendAll(*pair.b, back);
    // 4000 new bytes plus the 10 that waited make 4010.
    ASSERT_TRUE(pair.userB->WaitReceived(second.size() + 10));
    ASSERT_TRUE(pair.userA->WaitReceived(back.size()));
    // The ten bytes sent while closed waited and went out first.
    Bytes expected(first.begin(), first.begin() + 10);
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(pair.userB->Received(), expected);
    EXPECT_EQ(pair.userA->Received(), back);
}

TEST(YSSDataPath, RefusedSendsWaitWithoutSpinningAndKeepTheirOrder) {
    auto pairHolder = std::make_unique<ChannelPairC>();
    ChannelPairC& pair = *pairHolder;
    pair.Open();
    ASSERT_TRUE(pair.WaitOpened());
    // So many refusals outlast the test, so nothing from A gets through until the count is set
    // back to 0.
    pair.transportA.RefuseNext(1 << 30);
    // The handshake has already used the transport, so only calls after this point are counted.
    const int callsBefore = pair.transportA.SendCalls();
    const Bytes data = Pattern(12000, 31);
    SendAll(*pair.a, data);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    const int calls = pair.transportA.SendCalls() - callsBefore;
    EXPECT_GT(calls, 0);
    EXPECT_LT(calls, 50);  // retried after a pause, not in a loop
    pair.transportA.RefuseNext(0);
    // No further Send is made: the channel's own retries must deliver the waiting data, in the
    // order it was given.
    ASSERT_TRUE(pair.userB->WaitReceived(data.size()));
    EXPECT_EQ(pair.userB->Received(), data);
}

TEST(YSSDataPath, DataConfirmationsReachTheUser) {
    auto pairHolder = std::make_unique<ChannelPairC>();
    ChannelPairC& pair = *pairHolder;
    pair.Open();
    ASSERT_TRUE(pair.WaitOpened());
    const Bytes data = Pattern(8000, 41);
    SendAll(*pair.a, data, 7);  // handles 7 and 8
    ASSERT_TRUE(pair.userB->WaitReceived(data.size()));
    // Confirmations go to the sending user, and B having the data does not prove that they have
    // arrived at A, so they are awaited separately.
    ASSERT_TRUE(Eventually([&] { return pair.userA->DataConfs().size() >= 2; }, kHandshakeMs));
    EXPECT_EQ(pair.userA->DataConfs(), (std::vector<uint32_t>{7, 8}));
}

// A scripted client that runs the plain handshake (no encryption) and then
// sends data frames.
class YSSPlainPeer : public ::testing::Test {
protected:
    YSSPlainPeer() {
        MemoryTransportC::Pair(own, peerEnd);
        parameters.EncryptData = 0;
        parameters.HighSecurity = 0;
        parameters.ModeByte = 0;
        channel = std::make_unique<YSSChannelClass>(30);
        channel->SetParameters(&parameters);
        peer = std::make_unique<FramePeerC>(peerEnd, parameters.Key);
        own.RegisterChannel(channel.get());
        user = std::make_unique<ChannelUserC>(*channel);
    }
    // The user goes first because it was built on the channel. The channel is taken off the
    // transport before it is destroyed, so that the transport is not left with a dead channel.
    ~YSSPlainPeer() override {
        user.reset();
        own.ReleaseChannel(channel.get());
        channel.reset();
        peer.reset();
    }

    // Plays the client's half of the handshake by hand, step by step, waiting for each answer
    // before sending the next frame. It must run before a test sends data frames.
    void Handshake() {
        channel->SetRandomSource([] { return 100u; });
        channel->Open(nullptr);
        ASSERT_TRUE(peer->NextOf(YFC_CONNECTCIND));
        peer->SendValue(YFC_CONNECTCIND, 1);  // the channel is server
        // The session id is the sum of the two draws: 100 + 1 = 101.
        peer->SendValue(YFC_CONNECTREQ, 101);
        auto conf = peer->NextOf(YFC_CONNECTCONF);
        ASSERT_TRUE(conf);
        YSSOptionsReqFrameC options;
        options.MaxDataSize().Set(8192);
        // The peer offers the channel's own parameters, so there is nothing to refuse and the
        // answer is a plain acceptance.
        options.ParametersWord().Set(parameters.GetParametersWord());
        peer->Send(options);
        ASSERT_TRUE(peer->NextOf(YFC_OPTIONSOK));
        ASSERT_TRUE(user->WaitOpened());
    }

    // The transports are declared before the channel and the peer, so they are destroyed after
    // them.
    MemoryTransportC own{5000};
    MemoryTransportC peerEnd{6000};
    YSSParametersC parameters;
    std::unique_ptr<YSSChannelClass> channel;
    std::unique_ptr<FramePeerC> peer;
    std::unique_ptr<ChannelUserC> user;
};

TEST_F(YSSPlainPeer, ALargeDataFrameIsHandedUpInPiecesOfMaxDataSize) {
    Handshake();
    const Bytes payload = Pattern(20000, 51);
    YSSDataPacketFrameC frame;
    frame.Data().SetData(payload.data(), static_cast<unsigned>(payload.size()));
    // With at most 4096 bytes a delivery, the frame needs at least five, and the channel has to
    // put it together again.
    own.SetChunk(4096);
    peer->Send(frame);
    ASSERT_TRUE(user->WaitReceived(payload.size()));
    EXPECT_EQ(user->Received(), payload);
    // 8192 + 8192 + 3616 = 20000: full pieces first, then the rest.
    EXPECT_EQ(user->RecordLengths(), (std::vector<uint32_t>{8192, 8192, 3616}));
}

TEST_F(YSSPlainPeer, TwoFramesInOneDeliveryAreBothHandled) {
    Handshake();
    YSSDataPacketFrameC first, second;
    first.Data().SetData("first", 5);
    second.Data().SetData("second", 6);
    Bytes both = FrameBytes(first, parameters.Key);
    const Bytes more = FrameBytes(second, parameters.Key);
    both.insert(both.end(), more.begin(), more.end());
    // Both short frames fit into one chunk, so they arrive together and the channel must go on
    // reading after the first.
    own.SetChunk(4096);
    own.Inject(both);
    ASSERT_TRUE(user->WaitReceived(11));
    EXPECT_EQ(user->Received(), (Bytes{'f', 'i', 'r', 's', 't', 's', 'e', 'c', 'o', 'n', 'd'}));
}

TEST_F(YSSPlainPeer, ADataFrameWithABadChecksumEndsTheChannel) {
    Handshake();
    YSSDataPacketFrameC frame;
    frame.Data().SetData("data", 4);
    // The second argument makes the peer send a wrong checksum.
    peer->Send(frame, true);
    ASSERT_TRUE(user->WaitFailed());
    EXPECT_EQ(channel->GetLastError(), YSSE_INVALID_CRC);
    // The payload of the damaged frame must not reach the user.
    EXPECT_TRUE(user->Received().empty());
}
