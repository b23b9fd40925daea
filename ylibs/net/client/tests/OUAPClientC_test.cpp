/*
 * Runs the login client against a server end that the tests play by hand over a loopback link. A
 * login goes through an access request, a confirmation with a method and two challenges, the
 * client's answer, and a final confirmation; each test steers one of these steps and then reads
 * the queued result, the error words and the state. The server must take each client message
 * before it replies, so the order of NextMessage and Reply follows the protocol. Some tests skip
 * the link and feed events to the client or query its transition table directly.
 */
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <string>

#include "LoginLinkPair.h"
#include "net/secure/tests/SecureLinkChannels.h"
#include "foundation/HexCoding.h"
#include "net/client/OUAPAccessConfC.h"
#include "net/client/OUAPAuthConfC.h"
#include "net/client/OUAPClientC.h"
#include "net/link/OEPLowerChannel.h"
#include "net/secure/YSSChannelClass.h"
#include "net/secure/YSSLinkChannel.h"
#include "net/transport/tests/TraceCapture.h"

namespace {

using namespace logintest;
using namespace nettest;

Bytes Md5(const Bytes& data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    EVP_Digest(data.data(), data.size(), digest, &length, EVP_md5(), nullptr);
    return Bytes(digest, digest + length);
}

Bytes AccessConf(bool extended, uint32_t result, uint8_t method, uint8_t variant, uint32_t c1, uint32_t c2) {
    OUAPAccessConfC message(extended);
    message.SetResult(result);
    message.SetMethod(method);
    message.SetVariant(variant);
    message.SetChallenges(c1, c2);
    return Encoded(message);
}

Bytes AuthConf(bool extended, uint32_t result) {
    OUAPAuthConfC message(extended);
    message.SetResult(result);
    return Encoded(message);
}

class OUAPClientTest : public ::testing::Test {
protected:
    void SetUp() override { baseline = BaselineThreadCount(); }
    // The locals of a test are destroyed before this runs, so any thread of the client or the
    // links that is still alive raises the count above the baseline and fails the test.
    void TearDown() override { EXPECT_LE(ThreadCountSettled(baseline), baseline); }

    // A client on the pair's client link with user and password, started.
    std::unique_ptr<OUAPClientC> StartClient(LoginLinkPairC& pair, const char* user, const char* password,
                                             uint32_t responseTimeout = 10000) {
        auto client = std::make_unique<OUAPClientC>(1, pair.clientLink.get(), 0);
        const LoginCredentialsC credentials(user, password);
        client->SetLoginData(OUAPLoginDataC(0, &credentials, "", "", responseTimeout));
        EXPECT_TRUE(client->StartAuthentication());
        return client;
    }

    // The client's next result, waiting on its result event.
    static uint32_t WaitResult(OUAPClientC& client, int ms = kWaitMs) {
        // Wait gives 3 when the result event is set. Any other outcome becomes OUAPC_NO_RESULT, so
        // callers cannot tell a timeout from an empty queue.
        if (client.Wait(ms) != 3) return OUAPC_NO_RESULT;
        return client.GetResult();
    }

    int baseline = 0;
};

TEST_F(OUAPClientTest, DigestLoginGivesTheSessionWords) {
    auto pairObject = std::make_unique<LoginLinkPairC>();
    LoginLinkPairC& pair = *pairObject;
    ASSERT_TRUE(pair.Online());
    // The client is declared after the pair and is therefore destroyed first, while the link it
    // works on still exists.
    auto client = StartClient(pair, "abc", "pw");
    uint32_t word1 = 0, word2 = 0;
    EXPECT_FALSE(client->GetSessionValues(&word1, &word2)) << "not logged in yet";

    // The request names the user behind a length byte, 3 for "abc". Nothing of the password is
    // sent at this stage.
    EXPECT_EQ(pair.NextMessage(), (Bytes{0x01, 0x03, 'a', 'b', 'c', 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}));
    ASSERT_TRUE(pair.Reply(AccessConf(false, 0, OUAP_METHOD_DIGEST, 0, 0x11223344, 0x55667788)));
    const Bytes answer = pair.NextMessage();
    ASSERT_EQ(answer.size(), 26u);
    // The answer is type 3, the two challenges echoed in big-endian order, and the digest length
    // 16. With the digest itself that makes 1 + 8 + 1 + 16 = 26 bytes.
    EXPECT_EQ(Bytes(answer.begin(), answer.begin() + 10), (Bytes{0x03, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 16}));
    // The digest is the MD5 of 27 bytes: the 3 of the user name, the 16 of the password's own MD5,
    // and the 8 of the challenges. Fresh challenges thus change the answer although the password
    // stays the same.
    Bytes input{'a', 'b', 'c'};
    const Bytes passwordMd5 = Md5(Bytes{'p', 'w'});
    input.insert(input.end(), passwordMd5.begin(), passwordMd5.end());
    input.insert(input.end(), {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88});
    EXPECT_EQ(Bytes(answer.begin() + 10, answer.end()), Md5(input));

    ASSERT_TRUE(pair.Reply(AuthConf(false, 0)));
    EXPECT_EQ(WaitResult(*client), OUAPC_LOGGED_IN);
    EXPECT_TRUE(client->GetSessionValues(&word1, &word2));
    // The session words are the two challenges of the access confirmation, available only once the
    // login has succeeded.
    EXPECT_EQ(word1, 0x11223344u);
    EXPECT_EQ(word2, 0x55667788u);
    EXPECT_EQ(client->GetState(), OUAPC_AUTHENTICATED_S);
    EXPECT_EQ(client->GetResult(), OUAPC_NO_RESULT);
    EXPECT_NE(client->Wait(0), 3) << "the result event is cleared with the last result";
}

// Answers the server may give after the access request, and what the client makes of them.
TEST_F(OUAPClientTest, RefusalsAndDeclinedMethods) {
    struct Case {
        const char* what;
        Bytes accessConf;
        Bytes authConf;          // sent after the client's answer, when not empty
        Bytes expectedAnswer;    // the client's answer to the access confirmation
        uint32_t errorLow;
        uint32_t errorHigh;
    };
    // A short refusal carries no detail and gets a fixed error: 0xFFFFFF for access and 7 for
    // authentication. An extended result is split, so 0x02000005 is reported as high 0x02000000
    // and low 5. When the client itself declines a method it sends type 5 with the challenges and
    // a code, one byte wide after a short confirmation and four after an extended one. The last
    // case sends the server a type that belongs to the client's answer, which ends the login with
    // error 8.
    const Case cases[] = {
        {"access refused, short form", AccessConf(false, 1, 1, 0, 1, 2), {}, {}, 0xFFFFFF, 0},
        {"access refused, extended form", AccessConf(true, 0x02000005, 1, 0, 1, 2), {}, {}, 5, 0x02000000},
        {"unknown method 2", AccessConf(false, 0, 2, 0, 9, 10), {},
         Bytes{0x05, 0, 0, 0, 9, 0, 0, 0, 10, 0x01, 0x00}, 2, 0},
        {"clear password over a plain link", AccessConf(false, 0, 0, 0, 9, 10), {},
         Bytes{0x05, 0, 0, 0, 9, 0, 0, 0, 10, 0x03, 0x00}, 4, 0},
        {"digest variant 1 after an extended confirmation", AccessConf(true, 0, 1, 1, 9, 10), {},
         Bytes{0x05, 0, 0, 0, 9, 0, 0, 0, 10, 0, 0, 0, 5, 0x00}, 5, 0},
        {"authentication refused, short form", AccessConf(false, 0, 1, 0, 9, 10), AuthConf(false, 1), {}, 7, 0},
        {"authentication refused, extended form", AccessConf(false, 0, 1, 0, 9, 10), AuthConf(true, 0x01000003),
         {}, 3, 0x01000000},
        {"a message of type 3 from the server", Bytes{0x03, 0, 0, 0, 1, 0, 0, 0, 2, 0}, {}, {}, 8, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case gets its own link pair and client, since a login that has failed leaves its
        // state and errors behind.
        auto pairObject = std::make_unique<LoginLinkPairC>();
        LoginLinkPairC& pair = *pairObject;
        ASSERT_TRUE(pair.Online());
        auto client = StartClient(pair, "abc", "pw");
        ASSERT_FALSE(pair.NextMessage().empty());
        ASSERT_TRUE(pair.Reply(c.accessConf));
        if (!c.expectedAnswer.empty()) {
            EXPECT_EQ(pair.NextMessage(), c.expectedAnswer);
        }
        if (!c.authConf.empty()) {
            // The digest answer has to be read first; the refusal is meant as the reply to it, not
            // to the access request.
            EXPECT_EQ(pair.NextMessage().size(), 26u);
            ASSERT_TRUE(pair.Reply(c.authConf));
        }
        EXPECT_EQ(WaitResult(*client), OUAPC_FAILED);
        EXPECT_EQ(client->GetErrorLow(), c.errorLow);
        EXPECT_EQ(client->GetErrorHigh(), c.errorHigh);
        EXPECT_FALSE(client->GetSessionValues(nullptr, nullptr));
        EXPECT_EQ(WaitResult(*client, 300), OUAPC_NO_RESULT) << "one result per login";
    }
}

TEST_F(OUAPClientTest, TheDigestIsNeverTraced) {
    auto capture = std::make_unique<TraceCapture>(10);
    // Kept outside the block because the digest is needed after the client and the links are gone.
    Bytes answer;
    {
        auto pair = std::make_unique<LoginLinkPairC>();
        ASSERT_TRUE(pair->Online());
        auto client = StartClient(*pair, "abc", "pw");
        ASSERT_FALSE(pair->NextMessage().empty());
        ASSERT_TRUE(pair->Reply(AccessConf(false, 0, OUAP_METHOD_DIGEST, 0, 1, 2)));
        answer = pair->NextMessage();
        ASSERT_TRUE(pair->Reply(AuthConf(false, 0)));
        EXPECT_EQ(WaitResult(*client), OUAPC_LOGGED_IN);
    }
    // Read only after the block has destroyed the client and the pair, so the lines traced while
    // they close are searched too.
    const std::string trace = capture->Text();
    capture.reset();
    ASSERT_EQ(answer.size(), 26u);
    char hex[2 * 16 + 1];
    HexEncode(hex, answer.data() + 10, 16);
    EXPECT_NE(trace.find("OUAPC_AUTHENTICATED_S"), std::string::npos) << "the trace was on";
    EXPECT_EQ(trace.find("Digest: "), std::string::npos);
    // The 32 hex digits are searched in four pieces of 8, starting at 0, 8, 16 and 24. A digest
    // that was cut short or broken across lines would escape a search for the whole string.
    for (int start = 0; start + 8 <= 32; start += 8) {
        EXPECT_EQ(trace.find(std::string(hex + start, 8)), std::string::npos) << "a piece of the digest in hex";
        std::string spaced;
        // Puts a space after each byte, so that "a1b2c3d4" becomes "a1 b2 c3 d4 ", the form a byte
        // dump would have.
        for (int i = start; i < start + 8; i += 2) spaced += std::string(hex + i, 2) + " ";
        EXPECT_EQ(trace.find(spaced), std::string::npos) << "a piece of the digest as a dump";
    }
}

TEST_F(OUAPClientTest, ARejectKeepsItsErrorOnceTheTimerWouldHaveFired) {
    auto pair = std::make_unique<LoginLinkPairC>();
    ASSERT_TRUE(pair->Online());
    auto client = StartClient(*pair, "abc", "pw", 300);
    ASSERT_FALSE(pair->NextMessage().empty());
    ASSERT_TRUE(pair->Reply(AccessConf(false, 0, 2, 0, 9, 10)));
    EXPECT_EQ(pair->NextMessage()[0], OUAP_AUTH_REJECT);  // taken, so that the close need not wait for it
    EXPECT_EQ(WaitResult(*client), OUAPC_FAILED);
    // The response timeout is 300 ms, so a wait of 800 ms passes the moment when a timer left
    // running would have added a second result and replaced the error.
    EXPECT_EQ(WaitResult(*client, 800), OUAPC_NO_RESULT) << "no second result from the response timer";
    EXPECT_EQ(client->GetErrorLow(), OUAPC_ERR_UNKNOWN_METHOD);
}

TEST_F(OUAPClientTest, ClearPasswordGoesOnlyOverATrustedSecureLink) {
    auto secure = std::make_unique<yss_test::SecureLinkChannelsC>();  // outlives the links
    // The callback runs after both links are built and before they connect, so the two ends
    // already trust each other when the secure connection is made.
    auto pair = std::make_unique<LoginLinkPairC>(true, true, [&] { ASSERT_TRUE(secure->TrustEachOther()); },
                                                 secure->Ops());
    ASSERT_TRUE(pair->Online());
    auto client = StartClient(*pair, "abc", "pw");
    ASSERT_FALSE(pair->NextMessage().empty());
    ASSERT_TRUE(pair->Reply(AccessConf(false, 0, OUAP_METHOD_CLEAR_PASSWORD, 0, 5, 6)));
    // Same layout as the digest answer, but with length 2 and the password bytes themselves. The
    // plain-link case above declines this method instead.
    EXPECT_EQ(pair->NextMessage(), (Bytes{0x03, 0, 0, 0, 5, 0, 0, 0, 6, 0x02, 'p', 'w'}));
    ASSERT_TRUE(pair->Reply(AuthConf(false, 0)));
    EXPECT_EQ(WaitResult(*client), OUAPC_LOGGED_IN);
}

TEST_F(OUAPClientTest, SilentServerEndsWithTheResponseTimeout) {
    auto pairObject = std::make_unique<LoginLinkPairC>();
    LoginLinkPairC& pair = *pairObject;
    ASSERT_TRUE(pair.Online());
    auto client = StartClient(pair, "abc", "pw", 300);
    ASSERT_FALSE(pair.NextMessage().empty());
    const auto start = Clock::now();
    EXPECT_EQ(WaitResult(*client), OUAPC_FAILED);
    // The limit is 200 and not 300 ms because part of the timeout may have passed before the clock
    // was read, while the access request was on its way.
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(200));
    EXPECT_EQ(client->GetErrorLow(), OUAPC_ERR_TIMEOUT);
    EXPECT_EQ(client->GetState(), OUAPC_INITIAL_S);
}

TEST_F(OUAPClientTest, ChannelThatNeverOpensEndsWithTheResponseTimeout) {
    // The server end does not listen here. The link is up but the channel never opens, so there is
    // no access request to take and the timeout must cover the opening as well.
    auto pairObject = std::make_unique<LoginLinkPairC>(false);
    LoginLinkPairC& pair = *pairObject;
    ASSERT_TRUE(pair.Online());
    auto client = StartClient(pair, "abc", "pw", 300);
    EXPECT_EQ(WaitResult(*client), OUAPC_FAILED);
    EXPECT_EQ(client->GetErrorLow(), OUAPC_ERR_TIMEOUT);
}

TEST_F(OUAPClientTest, RefusedOpenFailsAtOnce) {
    auto clientObject = std::make_unique<OUAPClientC>(1, nullptr, 0);
    OUAPClientC& client = *clientObject;
    EXPECT_FALSE(client.StartAuthentication());
    // The refused start also queues a result, so code that only waits for results still learns of
    // the failure. It carries the timeout error although no response was waited for.
    EXPECT_EQ(WaitResult(client, 1000), OUAPC_FAILED);
    EXPECT_EQ(client.GetErrorLow(), OUAPC_ERR_TIMEOUT);
}

TEST_F(OUAPClientTest, ChannelClosedWhileTheAnswerIsOutstanding) {
    auto pairObject = std::make_unique<LoginLinkPairC>();
    LoginLinkPairC& pair = *pairObject;
    ASSERT_TRUE(pair.Online());
    auto client = StartClient(pair, "abc", "pw");
    ASSERT_FALSE(pair.NextMessage().empty());
    ASSERT_TRUE(pair.Reply(AccessConf(false, 0, 1, 0, 1, 2)));
    ASSERT_EQ(pair.NextMessage().size(), 26u);
    // Closing after the digest answer leaves the client without its final confirmation. It reports
    // a general failure at once and stays in its state, whereas a timeout takes it back to the
    // initial one.
    ASSERT_TRUE(pair.serverChannel.Close());
    EXPECT_EQ(WaitResult(*client), OUAPC_FAILED);
    EXPECT_EQ(client->GetErrorLow(), OUAPC_ERR_FAILURE);
    EXPECT_EQ(client->GetState(), OUAPC_AUTH_REQ_SENT_S);
}

TEST_F(OUAPClientTest, ResultsQueueOldestFirst) {
    auto clientObject = std::make_unique<OUAPClientC>(1, nullptr, 0);
    OUAPClientC& client = *clientObject;
    EXPECT_EQ(client.GetResult(), OUAPC_NO_RESULT);
    // Posted events drive the client even without a link. Both timeouts must give a result of
    // their own; the second may not replace or merge with the first.
    client.PostEvent(RESPONSE_TIMEOUT_E);
    client.PostEvent(RESPONSE_TIMEOUT_E);
    ASSERT_EQ(WaitResult(client, 1000), OUAPC_FAILED);
    // The second one may still be on its way.
    ASSERT_EQ(client.Wait(1000), 3);
    EXPECT_EQ(client.GetResult(), OUAPC_FAILED);
    EXPECT_EQ(client.GetResult(), OUAPC_NO_RESULT);
    client.PostEvent(99);
    // OUAPC_EVENT_COUNT is the first value past the valid events, so it tests the edge of the
    // range where 99 tests a value far outside.
    client.PostEvent(OUAPC_EVENT_COUNT);
    EXPECT_EQ(client.Wait(200), 2) << "an event out of range runs nothing";
}

TEST_F(OUAPClientTest, TableCellsAndNames) {
    // The table is read without a client. OUAPC_STAY below is the entry behind the unchanged state
    // in the closed-channel test, and the same event in the initial state is reported as a
    // timeout.
    EXPECT_EQ(OUAPClientTransition(OUAPC_AUTH_REQ_SENT_S, REJECTED_AUTH_E).action, OUAPActionE::ReportRejected);
    EXPECT_EQ(OUAPClientTransition(OUAPC_AUTH_REQ_SENT_S, PROTOCOL_ERROR_E).action, OUAPActionE::Ignore);
    EXPECT_EQ(OUAPClientTransition(OUAPC_AUTH_REQ_SENT_S, CHANNEL_CLOSED_E).next, OUAPC_STAY);
    EXPECT_EQ(OUAPClientTransition(OUAPC_INITIAL_S, CHANNEL_CLOSED_E).action, OUAPActionE::ReportTimeout);
    EXPECT_STREQ(OUAPClientStateName(OUAPC_AUTHENTICATED_S), "OUAPC_AUTHENTICATED_S");
    EXPECT_STREQ(OUAPClientStateName(4), "UNKNOWN");
    EXPECT_STREQ(OUAPClientEventName(CHANNEL_OPENED), "CHANNEL_OPENED");
    EXPECT_STREQ(OUAPClientEventName(REJECTED_AUTH_E), "REJECTED_AUTH_E");
    EXPECT_STREQ(OUAPClientEventName(11), "UNKNOWN");
}

}  // namespace
