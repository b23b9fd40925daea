/*
 * Runs the secure channel over a real loopback TCP connection and checks data exchange, a peer
 * that goes away and a refused key. The fixture connects a client to a listener, accepts the
 * server end, and puts channel a on the client and channel b on the server, each with its own key
 * and trusting the other's. Tests then open the channels and wait on the user objects, which
 * record what each channel reports. Teardown runs from the users down to the connections.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "YSSTestSupport.h"
#include "net/transport/TCPConnectionClass.h"
#include "net/transport/WinSockClass.h"
#include "net/transport/tests/EventWaits.h"

using namespace yss_test;

namespace {

constexpr uint32_t kLoopback = 0x7F000001;

// A file that cannot be opened gives an empty result and no error, so callers need a check on the
// size.
Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Two secure channels over a real TCP connection on 127.0.0.1.
class YSSOverTcpBase : public ::testing::Test {
protected:
    void SetUp() override {
        std::signal(SIGPIPE, SIG_DFL);  // a send without MSG_NOSIGNAL would end the test
        winSock.GetBindAddress() = kLoopback;
        listener = std::make_unique<TCPConnectionClass>(winSock, 100);
        ASSERT_TRUE(listener->Listen());
        TCPConnectionInfoC info{};
        ASSERT_TRUE(listener->GetConnectionInfo(&info));
        client = std::make_unique<TCPConnectionClass>(winSock, 200);
        ASSERT_TRUE(client->Connect(("127.0.0.1," + std::to_string(info.localPort)).c_str()));
        ASSERT_EQ(NextCommEvent(*listener), COMM_CALL_IND);
        CommunicationBaseClass* accepted = nullptr;
        ASSERT_TRUE(listener->Accept(&accepted, 300));
        // The accepted connection comes back as a raw base pointer, and the fixture takes
        // ownership here. The cast is unchecked and relies on a TCP listener handing out TCP
        // connections.
        server.reset(static_cast<TCPConnectionClass*>(accepted));
        ASSERT_EQ(NextCommEvent(*client), COMM_CONNECT);

        const YSSParametersC parameters = LinkParameters();
        a = std::make_unique<YSSChannelClass>(10);
        b = std::make_unique<YSSChannelClass>(20);
        for (YSSChannelClass* channel : {a.get(), b.get()}) channel->SetParameters(&parameters);
        a->SetRSAKey(&SharedKey(0));
        b->SetRSAKey(&SharedKey(1));
        Trust(*a, SharedKey(1));
        Trust(*b, SharedKey(0));
        client->RegisterChannel(a.get());
        server->RegisterChannel(b.get());
        userA = std::make_unique<ChannelUserC>(*a);
        userB = std::make_unique<ChannelUserC>(*b);
    }

    void TearDown() override {
        userA.reset();
        userB.reset();
        // Teardown also runs after a failed assertion in SetUp, when some of these pointers are
        // still null. A channel is released from its connection before it is freed, so the
        // connection does not keep a pointer to a dead object.
        if (client && a) client->ReleaseChannel(a.get());
        if (server && b) server->ReleaseChannel(b.get());
        a.reset();
        b.reset();
        server.reset();
        client.reset();
        listener.reset();
    }

    static void Trust(YSSChannelClass& channel, const RSAKeyC& key) {
        BinaryBufferC der = PublicDer(key);
        channel.SetTrustedPeerKey(der.Data(), der.Length());
    }

    WinSockClass winSock;
    std::unique_ptr<TCPConnectionClass> listener;
    std::unique_ptr<TCPConnectionClass> client;
    std::unique_ptr<TCPConnectionClass> server;
    std::unique_ptr<YSSChannelClass> a;
    std::unique_ptr<YSSChannelClass> b;
    std::unique_ptr<ChannelUserC> userA;
    std::unique_ptr<ChannelUserC> userB;
};

// Adds the role parameter in a derived class, so the plain fixture stays usable with TEST_F for
// tests that do not depend on the role.
class YSSOverTcp : public YSSOverTcpBase, public ::testing::WithParamInterface<bool> {};

}  // namespace

TEST_P(YSSOverTcp, HandshakeAndDataBothWays) {
    const bool aIsClient = GetParam();
    a->SetRandomSource([aIsClient] { return aIsClient ? 100u : 900u; });
    b->SetRandomSource([aIsClient] { return aIsClient ? 900u : 100u; });
    // The process id keeps test processes running side by side from writing the same file.
    const std::string capture = std::string(::testing::TempDir()) + "yss_tcp_sent_" + std::to_string(getpid()) + ".bin";
    ASSERT_TRUE(a->OpenSentCapture(capture.c_str()));
    a->Open(nullptr);
    b->Open(nullptr);
    ASSERT_TRUE(userA->WaitOpened());
    ASSERT_TRUE(userB->WaitOpened());

    const Bytes fromA = Pattern(20000, 61), fromB = Pattern(20000, 62);
    SendAll(*a, fromA);
    SendAll(*b, fromB);
    ASSERT_TRUE(userB->WaitReceived(fromA.size()));
    ASSERT_TRUE(userA->WaitReceived(fromB.size()));
    EXPECT_EQ(userB->Received(), fromA);
    EXPECT_EQ(userA->Received(), fromB);
    a->CloseSentCapture();
    const Bytes wire = ReadFile(capture);
    // 20000 bytes sent give a capture of exactly 20000, although it was started before Open. So it
    // leaves out the handshake, and the cipher adds no framing or padding in this mode.
    EXPECT_EQ(wire.size(), fromA.size());
    EXPECT_NE(wire, fromA);
    EXPECT_FALSE(Contains(wire, Bytes(fromA.begin() + 5000, fromA.begin() + 5032)));
    std::remove(capture.c_str());
}

TEST_F(YSSOverTcpBase, PeerThatClosesEndsTheHandshakeCleanly) {
    a->Open(nullptr);  // B never opens; its connection goes away
    userB.reset();
    // The channel must leave the connection before the connection is destroyed, since b itself
    // lives on until teardown.
    server->ReleaseChannel(b.get());
    server.reset();
    ASSERT_TRUE(userA->WaitEnded());
    // Seen as the close itself, or as a send refused by the closed connection.
    const uint32_t error = a->GetLastError();
    EXPECT_TRUE(error == YSSE_DISCONNECT || error == YSSE_COMMUNICATION_ERROR) << error;
    const std::string text = a->GetLastErrorText().CStr();
    EXPECT_NE(text.find("connection"), std::string::npos) << text;
}

// The refusal reaches the peer before the refusing side closes the connection,
// which would otherwise drop the frame still queued for sending.
TEST_P(YSSOverTcp, RefusedKeyIsKnownOnBothSides) {
    const bool aIsClient = GetParam();
    a->SetRandomSource([aIsClient] { return aIsClient ? 100u : 900u; });
    b->SetRandomSource([aIsClient] { return aIsClient ? 900u : 100u; });
    // Replaces the trust in key 1 from SetUp with key 2, which B does not hold, so A refuses B. B
    // still trusts A, so its identical error can only come from learning of A's refusal.
    Trust(*a, SharedKey(2));
    for (YSSChannelClass* channel : {a.get(), b.get()}) channel->Open(nullptr);
    ASSERT_TRUE(userA->WaitFailed());
    ASSERT_TRUE(userB->WaitFailed());
    EXPECT_EQ(a->GetLastError(), YSSE_INVALID_CERTYFICATE);
    EXPECT_EQ(b->GetLastError(), YSSE_INVALID_CERTYFICATE);
    EXPECT_EQ(userA->Opened() + userB->Opened(), 0);
}

INSTANTIATE_TEST_SUITE_P(Roles, YSSOverTcp, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "AIsClient" : "AIsServer"; });
