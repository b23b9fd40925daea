/*
 * Tests how a secure channel fails: untrusted keys, damaged, missing, unknown or unexpected
 * frames, silent peers, ties and mismatched options must each end with the right error code, and
 * often a telling text, without the channel opening. One group runs two real channels against each
 * other and disturbs them through send hooks, which see each outgoing frame before delivery and
 * may change it, drop it or act on a channel. The other group plays the peer by hand to reach
 * single steps of the connecting phase. Fixed random draws decide the roles, the lower draw being
 * the client. A few cases check the opposite, that a disturbance does not stop the opening.
 */
#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <stdlib.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <string>
#include <tuple>

#include "YSSChannelPair.h"
#include "net/secure/YSSConnectIndFrameC.h"
#include "net/secure/YSSKeyFrameC.h"
#include "net/secure/YSSOptionsOkFrameC.h"
#include "net/secure/YSSSettings.h"

using namespace yss_test;

namespace {

// Options that give up soon, so that failures show within seconds.
YSSParametersC QuickParameters() {
    // Three attempts one second apart mean that an unanswered connect fails after about three
    // seconds.
    YSSParametersC parameters = LinkParameters();
    parameters.ConnectTimeoutSeconds = 1;
    parameters.ConnectLimit = 3;
    parameters.PhaseTimeoutSeconds = 1;
    return parameters;
}

// Gives the SHA-256 digest as lowercase hex pairs with colons between them, so bytes 0x0a 0xff
// would read "0a:ff". The tests search for this in the channels' error texts, so both must use the
// same form.
std::string Sha256Pairs(const BinaryBufferC& bytes) {
    unsigned char digest[32];
    unsigned int length = 0;
    EVP_Digest(bytes.Data(), bytes.Length(), digest, &length, EVP_sha256(), nullptr);
    std::string text;
    // Room for a colon, two hex digits and the closing zero.
    char pair[4];
    for (unsigned int i = 0; i < length; ++i) {
        std::snprintf(pair, sizeof pair, i ? ":%02x" : "%02x", digest[i]);
        text += pair;
    }
    return text;
}

// Flips a byte in the first frame of this code that goes out.
MemoryTransportC::SendHookF FlipFirst(uint8_t code) {
    // The flag is shared because a std::function may be copied, and all copies must agree on
    // whether the one flip is spent.
    auto done = std::make_shared<std::atomic<bool>>(false);
    return [code, done](Bytes& bytes) {
        // The flag is touched only once the code matches, so other frames do not use up the flip.
        // The middle byte is changed, index 3 in a frame of 7 bytes, which leaves the code at
        // index 0 readable, and XOR with a non-zero value always changes it.
        if (!bytes.empty() && bytes[0] == code && !done->exchange(true)) bytes[bytes.size() / 2] ^= 0x40;
        return true;
    };
}

// Drops every frame of this code.
MemoryTransportC::SendHookF Drop(uint8_t code) {
    // A hook that returns false keeps the bytes from going out; empty sends are let through.
    return [code](Bytes& bytes) { return bytes.empty() || bytes[0] != code; };
}

}  // namespace

class YSSFailures : public ::testing::Test {
protected:
    // A trusted key set in the environment of the test run could change which peers are accepted
    // and what the error texts say.
    void SetUp() override { unsetenv(YSS_PEER_KEY_VARIABLE); }
};

TEST_F(YSSFailures, UntrustedPeerKeyIsRefusedOnBothSides) {
    struct Case {
        const char* what;
        bool aIsClient;
    } cases[] = {{"the server refuses the client", false}, {"the client refuses the server", true}};
    for (const Case& c : cases) {
        auto pairHolder = std::make_unique<ChannelPairC>(QuickParameters(), QuickParameters());
        ChannelPairC& pair = *pairHolder;
        // A's own key is SharedKey(0) and B's is SharedKey(1), so trusting number 2 makes A refuse
        // B in either role.
        ChannelPairC::Trust(*pair.a, SharedKey(2));  // not B's key
        pair.ForceRandom(c.aIsClient ? 10 : 20, c.aIsClient ? 20 : 10);
        pair.Open();
        ASSERT_TRUE(pair.userA->WaitFailed()) << c.what;
        ASSERT_TRUE(pair.userB->WaitEnded()) << c.what;
        EXPECT_EQ(pair.a->GetLastError(), YSSE_INVALID_CERTYFICATE) << c.what;
        // The refused side learns why, even when the close follows the refusal closely.
        EXPECT_EQ(pair.b->GetLastError(), YSSE_INVALID_CERTYFICATE) << c.what;
        const std::string text = pair.a->GetLastErrorText().CStr();
        // The text must name the digest of the key that was refused and the variable that sets the
        // trusted one, so that a user can put it right.
        EXPECT_NE(text.find(Sha256Pairs(PublicDer(SharedKey(1)))), std::string::npos) << text;
        EXPECT_NE(text.find(YSS_PEER_KEY_VARIABLE), std::string::npos) << text;
        EXPECT_EQ(pair.userA->Opened() + pair.userB->Opened(), 0);
    }
}

// Each failure ends with its own code and a text that tells the user what
// went wrong, on each side that takes part; none ends as "unknown".
TEST_F(YSSFailures, EachFailureEndsWithItsCodeAndAText) {
    struct SideC {
        uint32_t code;
        const char* text;  // null: this side is not checked
    };
    struct Case {
        const char* what;
        std::function<void(ChannelPairC&)> start;
        SideC a;
        SideC b;
    };
    const std::string keyOfB = Sha256Pairs(PublicDer(SharedKey(1)));
    // The parenthesis stays open because this is only the start of the expected text. The string
    // must live as long as the cases, which keep a pointer into it.
    const std::string notTrusted = "does not trust this side's public key (SHA-256 " + keyOfB;
    const auto refuseB = [](bool aIsClient) {
        // The role is captured by value, since the returned function runs after refuseB has
        // returned.
        return [aIsClient](ChannelPairC& pair) {
            ChannelPairC::Trust(*pair.a, SharedKey(2));
            pair.ForceRandom(aIsClient ? 10 : 20, aIsClient ? 20 : 10);
            pair.Open();
        };
    };
    const Case cases[] = {
        {"the client refuses the server's key", refuseB(true), {YSSE_INVALID_CERTYFICATE, YSS_PEER_KEY_VARIABLE},
         {YSSE_INVALID_CERTYFICATE, notTrusted.c_str()}},
        {"the server refuses the client's key", refuseB(false), {YSSE_INVALID_CERTYFICATE, YSS_PEER_KEY_VARIABLE},
         {YSSE_INVALID_CERTYFICATE, notTrusted.c_str()}},
        {"a flipped byte in the client's key frame",
         [](ChannelPairC& pair) {
             pair.ForceRandom(10, 20);
             // B finds the damage and reports the checksum; A only sees the connection close, so
             // the two sides end with different codes.
             pair.transportA.SetSendHook(FlipFirst(YFC_RSAREQ));
             pair.Open();
         },
         {YSSE_DISCONNECT, "the connection closed while exchanging the public keys"},
         {YSSE_INVALID_CRC, "YFC_RSAREQ failed its checksum"}},
        {"a silent peer", [](ChannelPairC& pair) { pair.a->Open(nullptr); },
         {YSSE_COMMUNICATION_ERROR, "the peer did not answer 3 connect attempts, 1 s apart"}, {0, nullptr}},
        {"forced ties", [](ChannelPairC& pair) {
             // Both sides draw 5 each time, so no round can settle who is client.
             pair.ForceRandom(5, 5);
             pair.Open();
         },
         {YSSE_CONNECT_ERROR, "equal three times"}, {0, nullptr}},
        {"the server's connection drops while negotiating",
         [](ChannelPairC& pair) {
             pair.ForceRandom(10, 20);
             MemoryTransportC* server = &pair.transportB;
             // The answer to the client's options never leaves: the connection goes instead.
             server->SetSendHook([server](Bytes& bytes) {
                 if (bytes.empty() || bytes[0] != YFC_OPTIONSOK_EX) return true;
                 // Closing from inside the send and then returning false means that the client
                 // never sees an answer, only the close.
                 server->Close();
                 return false;
             });
             pair.Open();
         },
         {YSSE_DISCONNECT, "the connection closed while negotiating the options"},
         {YSSE_DISCONNECT, "the connection closed while"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto pairHolder = std::make_unique<ChannelPairC>(QuickParameters(), QuickParameters());
        ChannelPairC& pair = *pairHolder;
        c.start(pair);
        // Runs the same checks on both ends, each channel paired with its user and the result
        // expected of it.
        for (const auto& [channel, user, side] : {std::tuple(pair.a.get(), pair.userA.get(), c.a),
                                                  std::tuple(pair.b.get(), pair.userB.get(), c.b)}) {
            // In the silent case B is never opened, so waiting for its end would be pointless.
            if (side.text == nullptr) continue;
            ASSERT_TRUE(user->WaitEnded());
            EXPECT_EQ(channel->GetLastError(), side.code);
            const std::string text = channel->GetLastErrorText().CStr();
            EXPECT_NE(text.find(side.text), std::string::npos) << text;
        }
        EXPECT_EQ(pair.userA->Opened() + pair.userB->Opened(), 0);
    }
}

TEST_F(YSSFailures, WithoutATrustedKeyNoPeerKeyIsAccepted) {
    // The two flags leave A without a trusted key and give B one, so the refusal must come from A.
    auto pairHolder = std::make_unique<ChannelPairC>(QuickParameters(), QuickParameters(), false, true);
    ChannelPairC& pair = *pairHolder;
    pair.Open();
    ASSERT_TRUE(pair.userA->WaitFailed());
    ASSERT_TRUE(pair.userB->WaitEnded());
    EXPECT_EQ(pair.a->GetLastError(), YSSE_INVALID_CERTYFICATE);
    const std::string text = pair.a->GetLastErrorText().CStr();
    // A missing setting must be told apart from a key that does not match, hence the search for
    // "is not set".
    EXPECT_NE(text.find(std::string(YSS_PEER_KEY_VARIABLE) + " is not set"), std::string::npos) << text;
    EXPECT_NE(text.find(Sha256Pairs(PublicDer(SharedKey(1)))), std::string::npos) << text;
}

// The test server's switch: A trusts no key but accepts any; B still checks A's key.
TEST_F(YSSFailures, AcceptingAnyPeerKeyLeavesThePeersCheckInPlace) {
    struct Case {
        const char* what;
        bool aIsClient;
        bool bTrustsA;
    } cases[] = {{"A server, B trusts A", false, true},
                 {"A client, B trusts A", true, true},
                 {"A server, B trusts another key", false, false},
                 {"A client, B trusts another key", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto pairHolder = std::make_unique<ChannelPairC>(QuickParameters(), QuickParameters(), false, false);
        ChannelPairC& pair = *pairHolder;
        pair.a->SetAcceptAnyPeerKey(true);
        // Key 0 is A's own, so B accepts A with it and refuses A with key 2.
        ChannelPairC::Trust(*pair.b, SharedKey(c.bTrustsA ? 0 : 2));
        pair.ForceRandom(c.aIsClient ? 10 : 20, c.aIsClient ? 20 : 10);
        pair.Open();
        if (c.bTrustsA) {
            ASSERT_TRUE(pair.WaitOpened());
            // The remaining checks are for the cases in which B refuses.
            continue;
        }
        ASSERT_TRUE(pair.userB->WaitFailed());
        ASSERT_TRUE(pair.userA->WaitEnded());
        EXPECT_EQ(pair.b->GetLastError(), YSSE_INVALID_CERTYFICATE);
        const std::string text = pair.b->GetLastErrorText().CStr();
        // The refusal must show the digest of A's key, the one B was offered.
        EXPECT_NE(text.find(Sha256Pairs(PublicDer(SharedKey(0)))), std::string::npos) << text;
        EXPECT_EQ(pair.userA->Opened() + pair.userB->Opened(), 0);
    }
}

TEST_F(YSSFailures, TrustIsCheckedAgainWhenTheSessionKeyPhaseStarts) {
    auto pairHolder = std::make_unique<ChannelPairC>(QuickParameters(), QuickParameters());
    ChannelPairC& pair = *pairHolder;
    pair.ForceRandom(10, 20);  // A client, B server
    YSSChannelClass* server = pair.b.get();
    auto changed = std::make_shared<std::atomic<bool>>(false);
    // Before the server hears the client's last key-exchange frame, it stops trusting the client's key.
    pair.transportA.SetSendHook([server, changed](Bytes& bytes) {
        if (!bytes.empty() && bytes[0] == YFC_RSATESTOK && !changed->exchange(true))
            ChannelPairC::Trust(*server, SharedKey(2));
        return true;
    });
    pair.Open();
    ASSERT_TRUE(pair.userB->WaitFailed());
    ASSERT_TRUE(pair.userA->WaitEnded());
    // Proves that the swap took place, so the failure does not come from an earlier step.
    EXPECT_TRUE(changed->load());
    EXPECT_EQ(pair.b->GetLastError(), YSSE_INVALID_CERTYFICATE);
    EXPECT_EQ(pair.userA->Opened() + pair.userB->Opened(), 0);
}

TEST_F(YSSFailures, FlippedByteInAHandshakeFrameIsACrcError) {
    struct Case {
        uint8_t code;
        // Tells which transport gets the hook. The draws below make A the client, so a client's
        // frame goes out through A and is received by B.
        bool sentByClient;
    } cases[] = {{YFC_CONNECTREQ, true},  {YFC_OPTIONSREQ, true}, {YFC_OPTIONSOK_EX, false}, {YFC_RSAREQ, true},
                 {YFC_RSACONF, false},    {YFC_RSATEST, true},    {YFC_STREAMCONF, false},   {YFC_STREAMTEST, true},
                 {YFC_STREAMTESTOK, false}};
    for (const Case& c : cases) {
        auto pairHolder = std::make_unique<ChannelPairC>(QuickParameters(), QuickParameters());
        ChannelPairC& pair = *pairHolder;
        pair.ForceRandom(10, 20);  // A client
        (c.sentByClient ? pair.transportA : pair.transportB).SetSendHook(FlipFirst(c.code));
        pair.Open();
        // The end that receives the damaged frame has to report the checksum; the sender is only
        // required to end.
        YSSChannelClass& receiver = c.sentByClient ? *pair.b : *pair.a;
        ChannelUserC& receiverUser = c.sentByClient ? *pair.userB : *pair.userA;
        ChannelUserC& senderUser = c.sentByClient ? *pair.userA : *pair.userB;
        ASSERT_TRUE(receiverUser.WaitFailed()) << YSSFrameName(c.code);
        ASSERT_TRUE(senderUser.WaitEnded()) << YSSFrameName(c.code);
        EXPECT_EQ(receiver.GetLastError(), YSSE_INVALID_CRC) << YSSFrameName(c.code);
        EXPECT_EQ(receiverUser.Opened(), 0) << YSSFrameName(c.code);
    }
}

TEST_F(YSSFailures, SilentPeerGetsItsRetriesThenACommunicationError) {
    auto pairHolder = std::make_unique<ChannelPairC>(QuickParameters(), QuickParameters());
    ChannelPairC& pair = *pairHolder;
    pair.a->Open(nullptr);  // B never opens, so never answers
    ASSERT_TRUE(pair.userA->WaitFailed());
    EXPECT_EQ(pair.a->GetLastError(), YSSE_COMMUNICATION_ERROR);
    // Each indication is 7 bytes long, so 21 bytes also show that nothing else was sent, not even
    // a disconnect.
    EXPECT_EQ(pair.transportA.Wire().size(), 3u * 7u);  // three connect indications
}

TEST_F(YSSFailures, ForcedTiesEndInAConnectError) {
    auto pairHolder = std::make_unique<ChannelPairC>(QuickParameters(), QuickParameters());
    ChannelPairC& pair = *pairHolder;
    // Every new draw is 5 again, so drawing anew cannot help and the channels must give up instead
    // of going on for ever.
    pair.ForceRandom(5, 5);
    pair.Open();
    ASSERT_TRUE(pair.userA->WaitFailed());
    ASSERT_TRUE(pair.userB->WaitEnded());
    EXPECT_EQ(pair.a->GetLastError(), YSSE_CONNECT_ERROR);
    EXPECT_EQ(pair.userA->Opened() + pair.userB->Opened(), 0);
}

TEST_F(YSSFailures, ATieIsResolvedByTheNextDrawsOnly) {
    auto pairHolder = std::make_unique<ChannelPairC>(QuickParameters(), QuickParameters());
    ChannelPairC& pair = *pairHolder;
    auto drawsA = std::make_shared<int>(0), drawsB = std::make_shared<int>(0);
    // A draws 5, 5, 3 and B draws 5, 7. The first round ties at 5, and the second, 5 against 7,
    // makes A the client. A's second 5 equals B's first one, so a channel that still compared with
    // the old value would see a tie that is not there.
    pair.a->SetRandomSource([drawsA] { return (*drawsA)++ < 2 ? 5u : 3u; });
    pair.b->SetRandomSource([drawsB] { return (*drawsB)++ < 1 ? 5u : 7u; });
    pair.Open();
    ASSERT_TRUE(pair.WaitOpened());
    const Bytes data = Pattern(1000, 9);
    SendAll(*pair.a, data);
    // Data getting through shows that both ends agree on the roles and the session.
    ASSERT_TRUE(pair.userB->WaitReceived(data.size()));
    EXPECT_EQ(pair.userB->Received(), data);
}

TEST_F(YSSFailures, StalledSessionKeyPhaseTimesOut) {
    YSSParametersC patient = QuickParameters();
    // With equal limits either side could give up first; this way the one-second limit of A is the
    // one that runs out.
    patient.PhaseTimeoutSeconds = 15;  // the server waits longer than the client
    auto pairHolder = std::make_unique<ChannelPairC>(QuickParameters(), patient);
    ChannelPairC& pair = *pairHolder;
    pair.ForceRandom(10, 20);
    // A, the client, waits for this frame and never gets it.
    pair.transportB.SetSendHook(Drop(YFC_STREAMCONF));
    pair.Open();
    ASSERT_TRUE(pair.userA->WaitFailed());
    // B has to end because A gave up, since its own 15 seconds are far from over.
    ASSERT_TRUE(pair.userB->WaitEnded());
    EXPECT_EQ(pair.a->GetLastError(), YSSE_COMMUNICATION_ERROR);
}

TEST_F(YSSFailures, APeerThatDropsHighSecurityIsRefused) {
    YSSParametersC low = QuickParameters();
    low.HighSecurity = 0;
    struct Case {
        const char* what;
        bool aIsClient;
    } cases[] = {{"server without it", true}, {"client without it", false}};
    for (const Case& c : cases) {
        // B is the side without high security in both cases; only its role changes. A must refuse
        // it both as a server that answers without it and as a client that asks without it.
        auto pairHolder = std::make_unique<ChannelPairC>(QuickParameters(), low);
        ChannelPairC& pair = *pairHolder;
        pair.ForceRandom(c.aIsClient ? 10 : 20, c.aIsClient ? 20 : 10);
        pair.Open();
        ASSERT_TRUE(pair.userA->WaitFailed()) << c.what;
        ASSERT_TRUE(pair.userB->WaitEnded()) << c.what;
        EXPECT_EQ(pair.a->GetLastError(), YSSE_INVALID_OPTIONS) << c.what;
        EXPECT_EQ(pair.userA->Opened() + pair.userB->Opened(), 0) << c.what;
    }
}

TEST_F(YSSFailures, DifferentFrameKeysNeverGetPastTheFirstFrame) {
    YSSParametersC other = QuickParameters();
    other.SetKeyFromData(reinterpret_cast<const uint8_t*>("xyz"), 3);
    auto pairHolder = std::make_unique<ChannelPairC>(QuickParameters(), other);
    ChannelPairC& pair = *pairHolder;
    pair.Open();
    ASSERT_TRUE(pair.userA->WaitEnded());
    ASSERT_TRUE(pair.userB->WaitEnded());
    // Which side reads the other's first frame sooner is left open. The slower one may end because
    // the connection went away, so a checksum error on one of them is enough.
    EXPECT_TRUE(pair.a->GetLastError() == YSSE_INVALID_CRC || pair.b->GetLastError() == YSSE_INVALID_CRC);
}

// A scripted peer for the connecting phase.
class YSSConnecting : public ::testing::Test {
protected:
    YSSConnecting() { Build(); }
    ~YSSConnecting() override { Destroy(); }

    // A fresh channel and peer, for a table of cases.
    void Rebuild() {
        // The old channel must be off its transport before that transport is replaced below.
        Destroy();
        // New transports make sure that no frame or closed state of the previous case carries
        // over.
        ownHolder = std::make_unique<MemoryTransportC>(3000);
        peerEndHolder = std::make_unique<MemoryTransportC>(4000);
        Build();
    }

    void Build() {
        MemoryTransportC::Pair(own(), peerEnd());
        channel = std::make_unique<YSSChannelClass>(30);
        const YSSParametersC parameters = QuickParameters();
        channel->SetParameters(&parameters);
        // The parameters are local to Build, so the key is copied into the fixture, where it stays
        // valid as long as the peer uses it.
        std::memcpy(key, parameters.Key, sizeof key);
        peer = std::make_unique<FramePeerC>(peerEnd(), key);
        own().RegisterChannel(channel.get());
        user = std::make_unique<ChannelUserC>(*channel);
    }

    void Destroy() {
        // Takes things down against the order of Build: the user before the channel it was built
        // on, and the channel off the transport before it is destroyed.
        user.reset();
        own().ReleaseChannel(channel.get());
        channel.reset();
        peer.reset();
    }

    MemoryTransportC& own() { return *ownHolder; }
    MemoryTransportC& peerEnd() { return *peerEndHolder; }

    // Made here so that they exist when the constructor calls Build; declared first, they are also
    // destroyed last.
    std::unique_ptr<MemoryTransportC> ownHolder = std::make_unique<MemoryTransportC>(3000);
    std::unique_ptr<MemoryTransportC> peerEndHolder = std::make_unique<MemoryTransportC>(4000);
    uint8_t key[16] = {};
    std::unique_ptr<YSSChannelClass> channel;
    std::unique_ptr<FramePeerC> peer;
    std::unique_ptr<ChannelUserC> user;
};

TEST_F(YSSConnecting, WrongSessionIdInTheConfirmationIsRefused) {
    channel->SetRandomSource([] { return 100u; });  // the peer's 1000 makes the channel client
    channel->Open(nullptr);
    ASSERT_TRUE(peer->NextOf(YFC_CONNECTCIND));
    peer->SendValue(YFC_CONNECTCIND, 1000);
    auto request = peer->NextOf(YFC_CONNECTREQ);
    ASSERT_TRUE(request);
    // The session id is the sum of both draws: 100 + 1000 = 1100. The confirmation below is off by
    // one.
    EXPECT_EQ(static_cast<YSSValueFrameC&>(*request).Value().Get(), 1100u);
    peer->SendValue(YFC_CONNECTCONF, 1099);
    ASSERT_TRUE(user->WaitFailed());
    EXPECT_EQ(channel->GetLastError(), YSSE_CONNECT_ERROR);
    auto disconnect = peer->NextOf(YFC_DISCONNECTREQ);
    ASSERT_TRUE(disconnect);
    // The channel does not just close but tells the peer why, with the same code that it reports
    // itself.
    EXPECT_EQ(static_cast<YSSValueFrameC&>(*disconnect).Value().Get(), YSSE_CONNECT_ERROR);
}

TEST_F(YSSConnecting, ServerWaitsForTheClientsRequestOnlySoLong) {
    channel->SetRandomSource([] { return 100u; });  // the peer's 1 makes the channel server
    channel->Open(nullptr);
    ASSERT_TRUE(peer->NextOf(YFC_CONNECTCIND));
    // This settles the roles, and then the peer falls silent: the request that a client owes the
    // server never comes.
    peer->SendValue(YFC_CONNECTCIND, 1);
    ASSERT_TRUE(user->WaitFailed());  // three one-second time-outs
    EXPECT_EQ(channel->GetLastError(), YSSE_COMMUNICATION_ERROR);
}

TEST_F(YSSConnecting, DisconnectWithABadChecksumCountsAsCrcErrorNotItsReason) {
    channel->Open(nullptr);
    ASSERT_TRUE(peer->NextOf(YFC_CONNECTCIND));
    // Reason 2 with a good checksum would end as YSSE_INVALID_CERTYFICATE, as the table of reasons
    // further down shows. The checksum error proves that the reason of a damaged frame is not
    // believed.
    peer->SendValue(YFC_DISCONNECTREQ, 2, true);
    ASSERT_TRUE(user->WaitFailed());
    EXPECT_EQ(channel->GetLastError(), YSSE_INVALID_CRC);
}

// Reasons outside 0-7 end as a disconnect that names the reason, not as "unknown";
// the connecting phase sends its own code 8 after a wrong session id.
TEST_F(YSSConnecting, DisconnectFromThePeerEndsTheAttemptWithItsReason) {
    const struct {
        uint32_t reason;
        // What the channel must report, which is not always the number received: reason 100
        // becomes YSSE_DISCONNECT and survives only in the text.
        uint32_t code;
        const char* text;
    } cases[] = {
        {0, YSSE_DISCONNECT, "without giving a reason"},
        {1, YSSE_INVALID_OPTIONS, "refused this side's options"},
        {2, YSSE_INVALID_CERTYFICATE, "does not trust this side's public key"},
        {4, YSSE_INVALID_SEED, YSS_FRAME_KEY_VARIABLE},
        {5, YSSE_INVALID_STREAM_KEY, YSS_STREAM_KEY_VARIABLE},
        {YSSE_CONNECT_ERROR, YSSE_CONNECT_ERROR, "refused the session"},
        {100, YSSE_DISCONNECT, "reason 100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        // A channel that has failed cannot serve the next case, so each reason gets a new channel
        // and peer.
        Rebuild();
        channel->Open(nullptr);
        ASSERT_TRUE(peer->NextOf(YFC_CONNECTCIND));
        peer->SendValue(YFC_DISCONNECTREQ, c.reason);
        ASSERT_TRUE(user->WaitFailed());
        EXPECT_EQ(channel->GetLastError(), c.code);
        const std::string text = channel->GetLastErrorText().CStr();
        EXPECT_NE(text.find(c.text), std::string::npos) << text;
    }
}

TEST_F(YSSConnecting, UnknownFrameCodeIsACommunicationError) {
    channel->Open(nullptr);
    ASSERT_TRUE(peer->NextOf(YFC_CONNECTCIND));
    // The first byte is the frame code, and 16 is not a known one. The seven bytes are as long as
    // a connect indication.
    own().Inject(Bytes{16, 0, 0, 0, 0, 0, 0});
    ASSERT_TRUE(user->WaitFailed());
    EXPECT_EQ(channel->GetLastError(), YSSE_COMMUNICATION_ERROR);
}

TEST_F(YSSConnecting, IndicationBeforeTheOwnOpenIsAnsweredAtTheOpen) {
    channel->SetRandomSource([] { return 100u; });
    peer->SendValue(YFC_CONNECTCIND, 1000);
    // The condition is never met, so this is simply a pause of two seconds that has to end with
    // false.
    ASSERT_TRUE(user->WaitFor(2000, [] { return false; }) == false);  // let it arrive first
    channel->Open(nullptr);
    ASSERT_TRUE(peer->NextOf(YFC_CONNECTCIND));
    // The peer does not repeat its indication, so the request can only come from the one that
    // arrived before the opening.
    auto request = peer->NextOf(YFC_CONNECTREQ);
    ASSERT_TRUE(request);
    EXPECT_EQ(static_cast<YSSValueFrameC&>(*request).Value().Get(), 1100u);
}

TEST_F(YSSFailures, ASecondKeyFrameDuringTheExchangeIsIgnored) {
    auto pairHolder = std::make_unique<ChannelPairC>(QuickParameters(), QuickParameters());
    ChannelPairC& pair = *pairHolder;
    pair.ForceRandom(10, 20);  // A client
    const YSSParametersC parameters = QuickParameters();
    Bytes fake;
    {
        std::unique_ptr<YSSFrameC> frame = CreateYSSFrame(YFC_RSACONF);
        const BinaryBufferC der = PublicDer(SharedKey(2));
        static_cast<YSSKeyFrameC&>(*frame).PublicKey().SetData(der.Data(), der.Length());
        // With the right key and checksum the false frame is well formed, so the channel cannot
        // dismiss it as damaged.
        frame->SetKey(parameters.Key);
        frame->ComputeCRC();
        fake.assign(frame->Message(), frame->Message() + frame->EncodedLength());
    }
    // Right behind the server's key comes another one.
    pair.transportB.SetSendHook([fake](Bytes& bytes) {
        // Added to the same send, the false key follows the real one directly, before the client
        // has had time to move on.
        if (!bytes.empty() && bytes[0] == YFC_RSACONF) bytes.insert(bytes.end(), fake.begin(), fake.end());
        return true;
    });
    pair.Open();
    ASSERT_TRUE(pair.WaitOpened());
    // The code a channel holds while no failure has been recorded, so the extra key left no trace.
    // Taking over key 2, which A does not trust, would have ended the opening.
    EXPECT_EQ(pair.a->GetLastError(), YSSE_UKNOWN);
}
