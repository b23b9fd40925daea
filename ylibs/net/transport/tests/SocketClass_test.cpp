/*
 * Tests the stream socket wrapper, its readiness polling and the address lookups against real
 * sockets on loopback. A test normally makes a listener on a free port, connects a client, sets a
 * wanted mask and waits before it accepts, sends or receives, because the sockets do not block.
 * Readiness comes back as 1 for reading, 2 for writing and 4 for errors, from WaitReady or, when a
 * wait set does the polling, from TakeReady. The fixture's sockets share one winSock, whose bind
 * address is set to loopback first. The last two tests need no connection and check the mapping of
 * poll results and the lookups.
 */
#include "net/transport/SocketClass.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <filesystem>
#include <memory>
#include <string>

#include "net/transport/IPErrors.h"
#include "foundation/MultBasicSemClass.h"
#include "net/transport/TCPSocketClass.h"
#include "net/transport/WinSockClass.h"

namespace {

constexpr uint32_t kLoopback = 0x7F000001;
constexpr int kWait = 5000;

// The count includes the descriptor that the directory iterator itself holds open, so only the
// difference between two counts means anything.
size_t OpenDescriptors() {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

class SocketTest : public ::testing::Test {
protected:
    void SetUp() override { winSock.GetBindAddress() = kLoopback; }

    // A listener on a free loopback port.
    std::unique_ptr<TCPSocketClass> Listener() {
        auto listener = std::make_unique<TCPSocketClass>(1, winSock, 0);
        EXPECT_EQ(listener->GetLastError(), IP_ERR_NONE);
        return listener;
    }

    // A connected pair: client and the accepted end.
    void Pair(std::unique_ptr<TCPSocketClass>& client, std::unique_ptr<TCPSocketClass>& server) {
        // The listener is local and closes on return; the accepted end is a socket of its own, so
        // the pair stays connected.
        auto listener = Listener();
        client = std::make_unique<TCPSocketClass>(2, winSock, listener->GetLocalPort(), kLoopback, 0);
        listener->SetWanted(SocketClass::SOCK_EV_READABLE);
        ASSERT_EQ(listener->WaitReady(kWait), 1u);
        uint32_t address = 0;
        uint16_t port = 0;
        server.reset(listener->Accept(3, address, port));
        ASSERT_TRUE(server);
        EXPECT_EQ(address, kLoopback);
        EXPECT_EQ(port, client->GetLocalPort());
        // The mask is empty again after the wait and the accept, so it has to be set anew before
        // the next wait.
        EXPECT_EQ(listener->GetWanted(), 0u);
        client->SetWanted(SocketClass::SOCK_EV_WRITABLE);
        // Kind 2, writable, is how a connect in progress shows that it has finished; before that
        // the client may not be able to send.
        ASSERT_EQ(client->WaitReady(kWait), 2u);
    }

    // A connected pair whose accepted end is in set, wanted for reading.
    void PairInSet(std::unique_ptr<TCPSocketClass>& client, std::unique_ptr<TCPSocketClass>& server,
                   MultBasicSemClass& set) {
        Pair(client, server);
        ASSERT_EQ(set.Add(server.get()), 0);
        server->SetWanted(SocketClass::SOCK_EV_READABLE);
    }

    // A loopback port that nothing listens on.
    uint16_t ClosedPort() { return Listener()->GetLocalPort(); }

    WinSockClass winSock;
};

TEST_F(SocketTest, ListenConnectAcceptAndMoveBytes) {
    std::unique_ptr<TCPSocketClass> client, server;
    Pair(client, server);
    EXPECT_EQ(client->GetSocketError(), IP_ERR_NONE);
    EXPECT_EQ(server->GetPeerAddress(), kLoopback);
    EXPECT_EQ(server->Type(), SocketClass::TYPE_STREAM);

    const std::string text = "hello socket";
    EXPECT_EQ(client->Send(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int>(text.size()), false),
              static_cast<int>(text.size()));
    server->SetWanted(SocketClass::SOCK_EV_READABLE | SocketClass::SOCK_EV_ERROR);
    ASSERT_EQ(server->WaitReady(kWait), 1u);
    uint8_t buffer[64];
    ASSERT_EQ(server->Receive(buffer, sizeof buffer, false), static_cast<int>(text.size()));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), text.size()), text);
}

// The owner's wait set polls the socket itself for the wanted conditions:
// no thread between, nothing reported that is not wanted.
TEST_F(SocketTest, WaitSetPollsTheSocketForWhatIsWanted) {
    std::unique_ptr<TCPSocketClass> client, server;
    MultBasicSemClass set;
    ASSERT_NO_FATAL_FAILURE(PairInSet(client, server, set));
    // Wait answers 2 when the time runs out and 3 when a member of the set is ready; GetSignaled
    // then names it by key.
    EXPECT_EQ(set.Wait(100), 2) << "nothing to read yet";
    const uint8_t byte = 'x';
    client->Send(&byte, 1, false);
    ASSERT_EQ(set.Wait(kWait), 3);
    EXPECT_EQ(set.GetSignaled(), server->GetKey());
    EXPECT_EQ(server->TakeReady(), 1u);
    server->SetWanted(0);
    EXPECT_EQ(set.Wait(100), 2) << "the byte waits while nothing is wanted";
    EXPECT_EQ(server->TakeReady(), 0u);
    server->SetWanted(SocketClass::SOCK_EV_WRITABLE | SocketClass::SOCK_EV_READABLE);
    ASSERT_EQ(set.Wait(kWait), 3);
    EXPECT_EQ(server->TakeReady(), 1u) << "reading goes first";
    server->SetWanted(SocketClass::SOCK_EV_ERROR);
    EXPECT_EQ(set.Wait(100), 2) << "readable and writable are not wanted";
    uint8_t got = 0;
    EXPECT_EQ(server->Receive(&got, 1, false), 1);
    set.Remove(server.get());
}

// A long-lived socket (a listener) keeps the same descriptors whenever its
// mask drops to 0: the stand-in event is made at the first wait.
TEST_F(SocketTest, TheDescriptorsOfAWaitedSocketDoNotChangeWithItsMask) {
    std::unique_ptr<TCPSocketClass> client, server;
    MultBasicSemClass set;
    ASSERT_NO_FATAL_FAILURE(PairInSet(client, server, set));
    EXPECT_EQ(set.Wait(0), 2);
    // Counted after the first wait, because that wait may itself add descriptors; from here on the
    // number has to stay the same.
    const size_t open = OpenDescriptors();
    server->SetWanted(0);
    EXPECT_EQ(set.Wait(0), 2);
    EXPECT_EQ(OpenDescriptors(), open);
    set.Remove(server.get());
}

TEST_F(SocketTest, ReceiveTellsNothingYetFromPeerClosed) {
    std::unique_ptr<TCPSocketClass> client, server;
    Pair(client, server);
    uint8_t buffer[16];
    // Receive returns 0 in both cases and only the last error separates them: IP_ERR_WOULDBLOCK
    // means nothing has come yet, IP_ERR_NONE means the peer has closed.
    EXPECT_EQ(server->Receive(buffer, sizeof buffer, false), 0);
    EXPECT_EQ(server->GetLastError(), IP_ERR_WOULDBLOCK);
    client.reset();
    server->SetWanted(SocketClass::SOCK_EV_READABLE);
    ASSERT_EQ(server->WaitReady(kWait), 1u);
    EXPECT_EQ(server->Receive(buffer, sizeof buffer, false), 0);
    EXPECT_EQ(server->GetLastError(), IP_ERR_NONE);
}

TEST_F(SocketTest, RefusedConnectReportsWritableOrErrorWithCachedError) {
    const uint16_t port = ClosedPort();
    TCPSocketClass client(2, winSock, port, kLoopback, 0);
    // A refused loopback connect may fail inside the constructor or only show up at the wait, so
    // both ways are accepted.
    if (client.GetLastError() == IP_ERR_WOULDBLOCK) {
        client.SetWanted(SocketClass::SOCK_EV_WRITABLE | SocketClass::SOCK_EV_ERROR);
        const uint32_t kind = client.WaitReady(kWait);
        EXPECT_TRUE(kind == 2 || kind == 4) << kind;
    } else {
        EXPECT_EQ(client.GetLastError(), IP_ERR_CONNREFUSED);
    }
    EXPECT_EQ(client.GetSocketError(), IP_ERR_CONNREFUSED);
    // The system clears a socket's pending error when it is read, so the second call can only
    // succeed from a stored copy.
    EXPECT_EQ(client.GetSocketError(), IP_ERR_CONNREFUSED);  // kept, not read away
}

TEST_F(SocketTest, RefusesToConnectToNoAddressOrPortZero) {
    TCPSocketClass noPort(2, winSock, 0, kLoopback, 0);
    EXPECT_EQ(noPort.GetLastError(), IP_ERR_ADDRNOTAVAIL);
    TCPSocketClass noAddress(3, winSock, 4000, WinSockClass::kNoAddress, 0);
    EXPECT_EQ(noAddress.GetLastError(), IP_ERR_ADDRNOTAVAIL);
    TCPSocketClass noService(4, winSock, "no-such-service-name", "127.0.0.1", 0);
    EXPECT_EQ(noService.GetLastError(), IP_ERR_NO_DATA);
}

TEST_F(SocketTest, AcceptInPlaceSwapsTheListenerForTheConnection) {
    auto listener = Listener();
    const uint16_t port = listener->GetLocalPort();
    TCPSocketClass client(2, winSock, port, kLoopback, 0);
    listener->SetWanted(SocketClass::SOCK_EV_READABLE);
    ASSERT_EQ(listener->WaitReady(kWait), 1u);
    uint32_t address = 0;
    uint16_t peerPort = 0;
    ASSERT_TRUE(listener->AcceptInPlace(address, peerPort));
    EXPECT_EQ(peerPort, client.GetLocalPort());
    // An accepted socket has the listener's local port, so the port does not change although the
    // socket behind the object does.
    EXPECT_EQ(listener->GetLocalPort(), port);

    const uint8_t data[3] = {1, 2, 3};
    client.SetWanted(SocketClass::SOCK_EV_WRITABLE);
    ASSERT_EQ(client.WaitReady(kWait), 2u);
    EXPECT_EQ(client.Send(data, 3, false), 3);
    listener->SetWanted(SocketClass::SOCK_EV_READABLE);
    ASSERT_EQ(listener->WaitReady(kWait), 1u);
    uint8_t got[8];
    EXPECT_EQ(listener->Receive(got, sizeof got, false), 3);
    // Nothing listens there any more.
    TCPSocketClass late(3, winSock, port, kLoopback, 0);
    late.SetWanted(SocketClass::SOCK_EV_WRITABLE);
    late.WaitReady(kWait);
    EXPECT_EQ(late.GetSocketError(), IP_ERR_CONNREFUSED);
}

TEST_F(SocketTest, SendToAResetPeerFailsWithoutSignal) {
    std::unique_ptr<TCPSocketClass> client, server;
    Pair(client, server);
    server->Close(false);  // abortive: the peer sees a reset
    uint8_t block[4096] = {};
    int sent = 1;
    // The first sends may still succeed until the reset is noticed, so up to 100 blocks are tried
    // and the loop stops at the first send that returns 0.
    for (int i = 0; i < 100 && sent > 0; ++i) sent = client->Send(block, sizeof block, false);
    EXPECT_EQ(sent, 0);
    const uint32_t error = client->GetLastError();
    EXPECT_TRUE(error == IP_ERR_CONNRESET || error == IP_ERR_SHUTDOWN) << IPErrorName(error);
}

// Mask and kind use 1 for reading, 2 for writing and 4 for errors. Reading goes before writing and
// writing before errors: a failed connect with mask 6 skips the unwanted POLLIN and gives 2.
// POLLERR with POLLHUP gives 4 even for mask 2, so a writer learns of a failure it did not ask
// for. POLLIN alone with mask 4 gives 0.
TEST(SocketReadiness, Kinds) {
    const struct {
        short revents;
        uint32_t mask;
        uint32_t kind;
    } cases[] = {
        {POLLIN, 1, 1},
        {POLLIN | POLLOUT, 3, 1},
        {POLLOUT, 3, 2},
        {POLLOUT | POLLERR | POLLHUP | POLLIN, 6, 2},  // a failed connect
        {POLLERR | POLLHUP, 2, 4},
        {POLLHUP, 4, 4},
        {POLLPRI, 4, 4},
        {POLLIN, 4, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(SocketClass::Kind(c.revents, c.mask), c.kind) << c.revents;
    EXPECT_EQ(SocketClass::Events(0), 0);
    EXPECT_EQ(SocketClass::Events(7), POLLIN | POLLOUT | POLLPRI);
}

TEST(WinSock, ResolvesAddressesAndServices) {
    WinSockClass winSock;
    EXPECT_EQ(winSock.StartError(), IP_ERR_NONE);
    EXPECT_EQ(winSock.GetBindAddress(), 0u);
    EXPECT_EQ(winSock.ResolveAddress("127.0.0.1"), kLoopback);
    EXPECT_EQ(winSock.ResolveAddress("localhost"), kLoopback);
    // This address has the same value as the failure mark, so the result alone cannot tell;
    // StartError staying clear shows that the lookup succeeded.
    EXPECT_EQ(winSock.ResolveAddress("255.255.255.255"), WinSockClass::kNoAddress);
    EXPECT_EQ(winSock.StartError(), IP_ERR_NONE);
    // A label over 63 characters cannot be asked for, so no lookup leaves the host.
    const std::string unresolvable = std::string(70, 'q') + ".invalid";
    uint32_t error = IP_ERR_NONE;
    EXPECT_EQ(winSock.ResolveAddress(unresolvable.c_str(), &error), WinSockClass::kNoAddress);
    EXPECT_NE(error, IP_ERR_NONE);
    // StartError follows the latest lookup: it holds the same code as the out parameter here and
    // goes back to IP_ERR_NONE after the next success.
    EXPECT_EQ(winSock.StartError(), error);
    EXPECT_EQ(winSock.ResolveService("http", "tcp"), 80);
    EXPECT_EQ(winSock.StartError(), IP_ERR_NONE);
    EXPECT_EQ(winSock.ResolveService("no-such-service-name", "tcp"), 0);
    EXPECT_NE(winSock.StartError(), IP_ERR_NONE);
    // 65535 bytes of an IPv4 packet less 20 for the IP header and 8 for the UDP header.
    EXPECT_EQ(winSock.GetMaxDatagram(), 65507);
}

}  // namespace
