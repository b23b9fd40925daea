// The connection holder against the test server in the same process.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "ParamToolConnectionC.h"
#include "PeerServerC.h"
#include "foundation/tests/ThreadCount.h"
#include "net/secure/YSSSettings.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

// EVP_Digest sets length to the bytes it wrote, 16 for MD5, and only those are returned from the
// larger buffer.
Bytes Md5(const Bytes& data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    EVP_Digest(data.data(), data.size(), digest, &length, EVP_md5(), nullptr);
    return Bytes(digest, digest + length);
}

// The count of threads at rest; the first thread ever started may bring a helper thread of the runtime.
int ThreadBaseline() {
    std::thread([] {}).join();
    return ThreadCount();
}

// A loopback port that nothing listens on.
std::string ClosedAddress() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still zero here, so the system picks a free one, and getsockname reads the
    // choice back into address.
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    // The socket was bound but never listened, and after the close a connection to its port is
    // refused. The result has the form host, comma, port that the holder takes.
    close(s);
    return "127.0.0.1," + std::to_string(ntohs(address.sin_port));
}

// Tests change config first and then call Connect, which starts a server from it. The server stays
// in the fixture afterwards, so a test can look at its log and session counts.
class ParamToolConnectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A value left in the environment would replace the default wait time that some tests rely
        // on.
        unsetenv(ParamToolConnectionC::kWaitVariable);
        baseline = ThreadBaseline();
        config.users.AddPassword("u", "p");
    }
    void TearDown() override {
        // The server has to go before the count, because its threads would otherwise be taken for
        // leaked ones.
        server.reset();
        EXPECT_LE(ThreadCountSettled(baseline), baseline);
    }

    // Connects a holder to a fresh server with the config; the error text, "" on success.
    std::string Connect(const char* user, const char* password, uint32_t waitMs = 10000) {
        // Each call replaces the server, so logs and counts start anew and tell only of the latest
        // attempt.
        server = std::make_unique<PeerServerC>(config);
        EXPECT_TRUE(server->Start());
        auto holder = std::make_unique<ParamToolConnectionC>(server->Address().c_str(), user, password, 0);
        holder->SetWaitTimeout(waitMs);
        const bool connected = holder->Connect(&word1, &word2);
        // The error text is null exactly when the connection succeeded; callers may test either
        // one.
        EXPECT_EQ(connected, holder->GetErrorText().IsNull());
        // The text is copied into the result before the holder is destroyed. The connection is
        // therefore gone when the test goes on, while word1 and word2 keep the session words.
        return holder->GetErrorText().CStr();
    }

    int baseline = 0;
    PeerConfigC config;
    std::unique_ptr<PeerServerC> server;
    uint32_t word1 = 0;
    uint32_t word2 = 0;
};

TEST_F(ParamToolConnectionTest, LogsInWithTheDigestTheServerExpects) {
    EXPECT_EQ(Connect("u", "p"), "");
    uint32_t serverWord1 = 0, serverWord2 = 0;
    ASSERT_TRUE(server->GetSessionWords(&serverWord1, &serverWord2));
    EXPECT_EQ(word1, serverWord1);
    EXPECT_EQ(word2, serverWord2);

    const std::vector<Bytes> received = server->Log().Received();
    ASSERT_GE(received.size(), 2u);
    EXPECT_EQ(received[0], (Bytes{0x01, 0x01, 'u', 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}));
    const Bytes& answer = received[1];
    // The answer is 26 bytes long: a type byte, 8 bytes of session words, a length byte of 16 and
    // the 16 bytes of the digest.
    ASSERT_EQ(answer.size(), 26u);
    // Both words are sent with the highest byte first: 0x01020304 becomes 01 02 03 04.
    const Bytes words{static_cast<uint8_t>(word1 >> 24), static_cast<uint8_t>(word1 >> 16),
                      static_cast<uint8_t>(word1 >> 8),  static_cast<uint8_t>(word1),
                      static_cast<uint8_t>(word2 >> 24), static_cast<uint8_t>(word2 >> 16),
                      static_cast<uint8_t>(word2 >> 8),  static_cast<uint8_t>(word2)};
    Bytes head{0x03};
    head.insert(head.end(), words.begin(), words.end());
    head.push_back(16);
    EXPECT_EQ(Bytes(answer.begin(), answer.begin() + 10), head);
    // The digest is MD5 over the user name, the MD5 of the password and the session words, here 1
    // + 16 + 8 = 25 bytes. Since the words are part of it, an answer fits only the session it was
    // made for.
    Bytes input{'u'};
    const Bytes passwordMd5 = Md5(Bytes{'p'});
    input.insert(input.end(), passwordMd5.begin(), passwordMd5.end());
    input.insert(input.end(), words.begin(), words.end());
    EXPECT_EQ(Bytes(answer.begin() + 10, answer.end()), Md5(input));
    EXPECT_EQ(server->Log().Logins(true), 1);
}

TEST_F(ParamToolConnectionTest, ExtendedAnswersAreUnderstood) {
    config.script.extended = true;
    EXPECT_EQ(Connect("u", "p"), "");
    // The extended setting stays on for this second server, and the refusal gives the same text as
    // a plain one.
    config.script.accessRefusal = 0x02000005;
    EXPECT_EQ(Connect("u", "p"), "Login failure");
}

TEST_F(ParamToolConnectionTest, RefusedLogins) {
    struct Case {
        const char* what;
        const char* user;
        const char* password;
        PeerLoginScriptC script;
        const char* error;
        bool answered;  // the client sent an authentication request
    };
    PeerLoginScriptC refuseAccess;
    refuseAccess.accessRefusal = 1;
    PeerLoginScriptC clear;
    clear.method = 0;
    PeerLoginScriptC method2;
    method2.method = 2;
    const char* const kClearRefused =
        "Login failure: the server asked for the password in clear, which is sent only over YSS";
    // A wrong password and an unknown user are both answered with a digest and give the same text,
    // so the message does not reveal which names exist. In the other cases the login ends before
    // the client sends any digest.
    const Case cases[] = {
        {"wrong password", "u", "wrong", {}, "Login failure", true},
        {"unknown user", "nobody", "p", {}, "Login failure", true},
        {"access refused", "u", "p", refuseAccess, "Login failure", false},
        {"clear password on a plain link", "u", "p", clear, kClearRefused, false},
        {"unknown method", "u", "p", method2, "Login failure", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The whole script is replaced, so no setting of the previous case carries over.
        config.script = c.script;
        EXPECT_EQ(Connect(c.user, c.password), c.error);
        int answers = 0;
        // Messages that start with 0x03 are the authentication requests; the other messages of the
        // exchange are not counted.
        for (const Bytes& message : server->Log().Received()) answers += message[0] == 0x03 ? 1 : 0;
        EXPECT_EQ(answers, c.answered ? 1 : 0);
        EXPECT_EQ(server->Log().Logins(true), 0);
    }
}

TEST_F(ParamToolConnectionTest, ClearPasswordIsNeverSentOverAPlainLink) {
    config.script.method = 0;
    EXPECT_NE(Connect("u", "p"), "");
    // The server logs the reject on its own thread, maybe after the holder gave up.
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    // The deadline keeps a missing reject from hanging the test; the size check below then fails
    // instead.
    while (server->Log().Received().size() < 2 && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::vector<Bytes> received = server->Log().Received();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[1][0], 0x05) << "a reject, not the password";
    EXPECT_EQ(received[1][9], 0x03) << "reason: clear password declined";
}

// No server is started here, so the failure comes from the TCP connection itself and the holder is
// left without a link.
TEST_F(ParamToolConnectionTest, ClosedPortFailsTheTcpStep) {
    ParamToolConnectionC holder(ClosedAddress().c_str(), "u", "p", 0);
    EXPECT_FALSE(holder.Connect(&word1, &word2));
    EXPECT_STREQ(holder.GetErrorText().CStr(), "Network connection failed");
    EXPECT_EQ(holder.GetLink(), nullptr);
}

TEST_F(ParamToolConnectionTest, SilentServersEndWithinTheBound) {
    struct Case {
        const char* what;
        bool linkSilent;
        bool loginSilent;
        const char* error;
    };
    // When the link start-up gets no answer, the text names the wait time in force, here 500 ms. A
    // silent login gives the same text as a refused one.
    const Case cases[] = {
        {"no link start-up", true, false, "OEP connection failed (no answer within 500 ms)"},
        {"no login answer", false, true, "Login failure"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        config.linkSilent = c.linkSilent;
        config.script.silent = c.loginSilent;
        const auto start = Clock::now();
        EXPECT_EQ(Connect("u", "p", 500), c.error);
        // The limit is far above the 500 ms because the time also covers starting the server and
        // taking down the holder.
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
    }
}

TEST_F(ParamToolConnectionTest, OverlongTextsAreRefusedBeforeConnecting) {
    const std::string longText(256, 'x');
    EXPECT_EQ(Connect(longText.c_str(), "p"), "User name is longer than 255 bytes");
    EXPECT_EQ(Connect("u", longText.c_str()), "Password is longer than 255 bytes");
    // The count belongs to the server of the attempt with the long password, as each Connect
    // starts its own.
    EXPECT_EQ(server->SessionCount(), 0);
    // One byte less passes the length check and reaches the server, which does not know the name.
    EXPECT_EQ(Connect(std::string(255, 'x').c_str(), "p"), "Login failure") << "255 bytes still go";
}

TEST_F(ParamToolConnectionTest, SecureLinkToAPlainServerFailsWithTheSecureChannelsError) {
    server = std::make_unique<PeerServerC>(config);
    ASSERT_TRUE(server->Start());
    // The last argument 1 asks for YSS. The fixture's Connect passes 0, so this test makes its
    // holder itself.
    auto holder = std::make_unique<ParamToolConnectionC>(server->Address().c_str(), "u", "p", 1);
    holder->SetWaitTimeout(5000);
    const auto start = Clock::now();
    EXPECT_FALSE(holder->Connect(&word1, &word2));
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
    const std::string text = holder->GetErrorText().CStr();
    // Searching backwards from position 0 can match only at the start, so this is a test for a
    // prefix.
    EXPECT_EQ(text.rfind("OEP connection failed (OEP_ERR_YSS", 0), 0u) << text;
    const size_t reason = text.find("): ");
    ASSERT_NE(reason, std::string::npos) << text;
    // The separator takes three characters, so at least eight must follow it as the reason.
    EXPECT_GT(text.size(), reason + 10) << "the channel says why: " << text;
}

TEST_F(ParamToolConnectionTest, MalformedSecureSettingsAreRefusedBeforeConnecting) {
    setenv(YSS_FRAME_KEY_VARIABLE, "not hex", 1);
    uint8_t frameKey[YSS_FRAME_KEY_VALUE_SIZE];
    StringC expected;
    // The expected text is taken from the settings code itself while the variable is still
    // malformed, so a change of its wording does not break this test.
    EXPECT_FALSE(YSSFrameKeyValue(frameKey, &expected));
    EXPECT_EQ(Connect("u", "p"), "") << "a plain link does not read them";
    auto holder = std::make_unique<ParamToolConnectionC>(server->Address().c_str(), "u", "p", 1);
    EXPECT_FALSE(holder->Connect(&word1, &word2));
    // The variable applies to the whole process, so it is removed before the checks and cannot
    // reach later tests.
    unsetenv(YSS_FRAME_KEY_VARIABLE);
    EXPECT_STREQ(holder->GetErrorText().CStr(), expected.CStr());
    // The one accepted session is that of the plain Connect above, which used the same server.
    EXPECT_EQ(server->SessionsAccepted(), 1) << "nothing connected for the secure attempt";
}

// Result 2 gives the same text whatever the second number is, 6 or 7. Other results are named by
// their number.
TEST(ParamToolConnectionTextTest, EveryLoginOutcomeHasAText) {
    EXPECT_STREQ(ParamToolConnectionC::LoginFailureText(2, 7).CStr(), "Login failure");
    EXPECT_STREQ(ParamToolConnectionC::LoginFailureText(2, 6).CStr(), "Login failure");
    EXPECT_STREQ(ParamToolConnectionC::LoginFailureText(0, 0).CStr(), "Unexpected login result 0");
    EXPECT_STREQ(ParamToolConnectionC::LoginFailureText(3, 0).CStr(), "Unexpected login result 3");
}

TEST_F(ParamToolConnectionTest, WaitBoundFromTheEnvironment) {
    setenv(ParamToolConnectionC::kWaitVariable, "1500", 1);
    EXPECT_EQ(ParamToolConnectionC("x", "u", "p", 0).GetWaitTimeout(), 1500u);
    setenv(ParamToolConnectionC::kWaitVariable, "soon", 1);
    // The unusable value is reported by Connect. As the port is closed, a holder that tried the
    // network first would report a failed connection instead.
    ParamToolConnectionC holder(ClosedAddress().c_str(), "u", "p", 0);
    EXPECT_FALSE(holder.Connect(&word1, &word2));
    EXPECT_STREQ(holder.GetErrorText().CStr(), "ORDOPARAM_OAP_WAIT_MS must be a number of milliseconds from 1 to 2147483647");
    unsetenv(ParamToolConnectionC::kWaitVariable);
    // Without the variable the bound is 90 seconds.
    EXPECT_EQ(ParamToolConnectionC("x", "u", "p", 0).GetWaitTimeout(), 90000u);
}

}  // namespace
