/*
 * Runs TCP connections end to end over loopback, against plain peers or a second connection of the
 * same class, and checks state, reason, events and thread count. A test typically makes a
 * connection with its blocking connector, attaches a channel where data is to be received, then
 * connects, moves bytes and closes. The connection works on its own thread, so results are read as
 * events, from the channel or after a bounded wait. Channels are declared before the connections
 * that use them and so outlive them. The fixture compares thread counts around a test, so nothing
 * a test starts may be left running.
 */
#include "net/transport/TCPConnectionClass.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "EventWaits.h"
#include "LoopbackPeer.h"
#include "TestBytes.h"
#include "TraceCapture.h"
#include "foundation/Trace.h"
#include "foundation/tests/Eventually.h"
#include "net/transport/CBSC.h"
#include "net/transport/ChannelClass.h"
#include "net/transport/IPErrors.h"
#include "net/transport/WinSockClass.h"

namespace {

using namespace nettest;

constexpr size_t kMegabyte = 1 << 20;

// A connection with its blocking connector, as the connection holder builds it.
struct Client {
    // The connector is given the address of the connection, so the connection must be declared
    // first: it is then built before the connector and destroyed after it.
    Client(WinSockClass& winSock, uintptr_t key) : connection(winSock, key), connector(&connection, key) {}
    TCPConnectionClass connection;
    CBSC connector;
};

// One message from a message-mode channel (confirmed at once), or "" after ms.
std::string ReceiveMessage(ChannelClass& channel, int ms = 5000) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    // Events taken here go into a local log that is dropped on return, so a test that has to see
    // confirmations or the close must run its own receive loop.
    ChannelEventLog events;
    while (Clock::now() < deadline) {
        uint8_t buffer[PacketC::kMaxPayload];
        uint32_t length = sizeof buffer;
        if (channel.Receive(buffer, &length, nullptr, nullptr)) {
            return std::string(reinterpret_cast<char*>(buffer), length);
        }
        Signalled(channel.GetHandle(), 50);
        events.Take(channel);
    }
    return "";
}

bool Send(ChannelClass& channel, const std::string& text) {
    // Handle 0 and flag 0 make this a normal send, which a full write queue may refuse; only 1
    // means the data was taken.
    return channel.Send(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()), 0, 0) == 1;
}

class TCPConnectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::signal(SIGPIPE, SIG_DFL);  // a send without MSG_NOSIGNAL would end the test
        winSock.GetBindAddress() = kLoopback;
        baselineThreads = BaselineThreadCount();
    }

    // Every thread of the test has ended with its objects.
    void TearDown() override { EXPECT_LE(ThreadCountSettled(baselineThreads), baselineThreads); }

    // A connection listening on a free loopback port; its port.
    uint16_t StartListening(TCPConnectionClass& server) {
        // The options still have listen port 0, so the system picks a port and the connection info
        // tells which. The checks are EXPECTs because the ASSERT macros cannot be used in a
        // function that returns a value.
        EXPECT_TRUE(server.Listen());
        EXPECT_EQ(server.State(), TCP_CONN_LISTENING);
        TCPConnectionInfoC info{};
        EXPECT_TRUE(server.GetConnectionInfo(&info));
        return static_cast<uint16_t>(info.localPort);
    }

    WinSockClass winSock;
    int baselineThreads = 0;
};

TEST(TCPConnectionNames, OutOfRangeIsUnknown) {
    EXPECT_STREQ(TCPStateName(TCP_CONN_IDLE), "TCP_CONN_IDLE");
    EXPECT_STREQ(TCPStateName(TCP_CONN_CLOSING), "TCP_CONN_CLOSING");
    EXPECT_STREQ(TCPStateName(6), "UNKNOWN");
    EXPECT_STREQ(TCPEventName(TCP_ENABLE_WRITE_QUEUE_EV), "TCP_ENABLE_WRITE_QUEUE_EV");
    EXPECT_STREQ(TCPEventName(13), "UNKNOWN");
    EXPECT_STREQ(TCPEventName(static_cast<uint32_t>(-1)), "UNKNOWN");
}

TEST_F(TCPConnectionTest, OptionsKeepDefaultsAndRefuseAnEmptyQueue) {
    auto connection = std::make_unique<TCPConnectionClass>(winSock, 0);
    TCPConnectionOptionsC options;
    // Cleared first, so that the 7 read below must have been written by GetOptions.
    options.maxQueuedWrites = 0;
    ASSERT_TRUE(connection->GetOptions(&options));
    EXPECT_EQ(options.listenPort, 0u);
    EXPECT_EQ(options.maxQueuedWrites, 7u);
    EXPECT_EQ(options.closeTimeout, 10000u);
    EXPECT_EQ(options.flags, 0u);
    options.maxQueuedWrites = 0;
    EXPECT_FALSE(connection->SetOptions(&options));
    EXPECT_EQ(connection->GetName(), "TCPConnectionClass");
}

TEST_F(TCPConnectionTest, AddressWithoutUsablePortFailsAtOnce) {
    auto connection = std::make_unique<TCPConnectionClass>(winSock, 0);
    const std::string longWord(40, '7');
    // The larger numbers would turn into usable ports if they were cut to size: 70000 becomes 4464
    // in 16 bits and 4294967297 becomes 1 in 32 bits. The last text is 40 digits with no comma, so
    // it names no port at all.
    const char* texts[] = {nullptr,           "",
                           "127.0.0.1",       "127.0.0.1,",
                           "127.0.0.1, \t",   "127.0.0.1,0",
                           "127.0.0.1,65536", "127.0.0.1,70000",
                           "127.0.0.1,4294967297", longWord.c_str()};
    for (const char* text : texts) EXPECT_FALSE(connection->Connect(text)) << (text ? text : "(null)");
    EXPECT_EQ(NextCommEvent(*connection, 100), COMM_NONE);  // nothing was queued
    EXPECT_EQ(connection->State(), TCP_CONN_IDLE);
}

TEST_F(TCPConnectionTest, AddressFormsReachTheNamedPort) {
    // The port may be preceded by blanks and tabs after the comma, and words behind it are
    // ignored.
    const char* formats[] = {"127.0.0.1,%u", "localhost,%u", "127.0.0.1,%u and more words", "127.0.0.1, \t%u"};
    for (const char* format : formats) {
        LoopbackPeer peer;
        auto client = std::make_unique<Client>(winSock, 0);
        char address[80];
        snprintf(address, sizeof address, format, peer.Port());
        // The system completes the handshake for a listening peer by itself, so Connect can return
        // true before the peer has called Accept.
        EXPECT_TRUE(client->connector.Connect(address)) << address;
        EXPECT_TRUE(peer.Accept()) << address;
        EXPECT_EQ(client->connection.State(), TCP_CONN_ONLINE);
        EXPECT_TRUE(client->connector.IsConnected());
    }
}

TEST_F(TCPConnectionTest, FailedConnectsReportReasonAndSocketError) {
    uint16_t closedPort = 0;
    {
        LoopbackPeer unused;
        closedPort = unused.Port();
    }
    // A label over 63 characters cannot be asked for: the lookup never leaves the host.
    const std::string unresolvable = std::string(70, 'q') + ".invalid,4000";
    const struct {
        std::string address;
        uint32_t error;  // IP_ERR_FATAL: any lookup failure
    } cases[] = {
        {"127.0.0.1," + std::to_string(closedPort), IP_ERR_CONNREFUSED},
        {"127.0.0.1,no-such-service-name", IP_ERR_NO_DATA},
        {unresolvable, IP_ERR_FATAL},
    };
    for (const auto& c : cases) {
        auto client = std::make_unique<Client>(winSock, 0);
        const auto start = Clock::now();
        EXPECT_FALSE(client->connector.Connect(c.address.c_str())) << c.address;
        // A refusal or failed lookup has to be reported as soon as it is known; a connector that
        // sat out a long timeout would exceed this second.
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(1)) << c.address;
        EXPECT_EQ(client->connection.Reason(), TCP_REASON_SOCKET_ERROR) << c.address;
        if (c.error == IP_ERR_FATAL) {
            EXPECT_NE(client->connection.LastSocketError(), IP_ERR_NONE) << c.address;
        } else {
            const uint32_t error = client->connection.LastSocketError();
            EXPECT_EQ(error, c.error) << IPErrorName(error);
        }
        EXPECT_EQ(client->connection.State(), TCP_CONN_IDLE);
        EXPECT_FALSE(client->connector.IsConnected());
    }
}

TEST_F(TCPConnectionTest, ConnectorReachesAListeningConnectionAndAcceptedEndsTalk) {
    // The channels come first so that they are destroyed after the connections, even when an
    // ASSERT leaves the test before the ReleaseChannel calls.
    auto serverChannel = std::make_unique<ChannelClass>(300, CH_MODE_MESSAGE, 28672);
    auto clientChannel = std::make_unique<ChannelClass>(400, CH_MODE_MESSAGE, 28672);
    auto listener = std::make_unique<TCPConnectionClass>(winSock, 100);
    const uint16_t port = StartListening(*listener);
    ASSERT_NE(port, 0);
    auto client = std::make_unique<Client>(winSock, 0);
    ASSERT_TRUE(client->connector.Connect(("127.0.0.1," + std::to_string(port)).c_str()));

    // Connect above has already succeeded: the client is online from the system's handshake while
    // the server side still has to decide about the call.
    ASSERT_EQ(NextCommEvent(*listener), COMM_CALL_IND);
    EXPECT_EQ(listener->State(), TCP_CONN_ACCEPTING);
    CommunicationBaseClass* acceptedBase = nullptr;
    ASSERT_TRUE(listener->Accept(&acceptedBase, 200));
    // Accept hands over a new connection that the caller owns; the listener goes back to listening
    // for the next call.
    std::unique_ptr<TCPConnectionClass> accepted(static_cast<TCPConnectionClass*>(acceptedBase));
    EXPECT_EQ(listener->State(), TCP_CONN_LISTENING);
    EXPECT_EQ(accepted->State(), TCP_CONN_ONLINE);
    EXPECT_EQ(accepted->PeerAddress(), kLoopback);
    TCPConnectionInfoC info{};
    ASSERT_TRUE(client->connection.GetConnectionInfo(&info));
    EXPECT_EQ(accepted->PeerPort(), info.localPort);
    EXPECT_EQ(info.peerAddress, kLoopback);

    accepted->RegisterChannel(serverChannel.get());
    client->connection.RegisterChannel(clientChannel.get());
    ASSERT_TRUE(Send(*clientChannel, "ping"));
    EXPECT_EQ(ReceiveMessage(*serverChannel), "ping");
    ASSERT_TRUE(Send(*serverChannel, "pong"));
    EXPECT_EQ(ReceiveMessage(*clientChannel), "pong");

    // A second connect is refused and the connection stays up.
    EXPECT_FALSE(client->connector.Connect("127.0.0.1,1"));
    EXPECT_EQ(client->connection.Reason(), TCP_REASON_REFUSED);
    EXPECT_EQ(client->connection.State(), TCP_CONN_ONLINE);
    ASSERT_TRUE(Send(*clientChannel, "still"));
    EXPECT_EQ(ReceiveMessage(*serverChannel), "still");

    accepted->ReleaseChannel(serverChannel.get());
    client->connection.ReleaseChannel(clientChannel.get());
}

TEST_F(TCPConnectionTest, DisconnectCommandWhileAcceptingAcceptsInPlace) {
    auto serverChannel = std::make_unique<ChannelClass>(300, CH_MODE_MESSAGE, 28672);
    auto server = std::make_unique<TCPConnectionClass>(winSock, 100);
    const uint16_t port = StartListening(*server);
    server->RegisterChannel(serverChannel.get());
    // A plain socket serves as the peer, so the 5 bytes it sends carry no framing; they still come
    // out of the channel as one message.
    const int peer = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(kLoopback);
    ASSERT_EQ(connect(peer, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    ASSERT_EQ(NextCommEvent(*server), COMM_CALL_IND);
    // In the accepting state this command does not hang up: the object takes the waiting call
    // itself, reports COMM_CONNECT and is online, with no second connection object made.
    ASSERT_TRUE(server->Disconnect());
    ASSERT_EQ(NextCommEvent(*server), COMM_CONNECT);
    EXPECT_EQ(server->State(), TCP_CONN_ONLINE);
    ASSERT_EQ(send(peer, "hello", 5, MSG_NOSIGNAL), 5);
    EXPECT_EQ(ReceiveMessage(*serverChannel), "hello");
    close(peer);
    ASSERT_EQ(NextCommEvent(*server), COMM_DISCONECTED);
    server->ReleaseChannel(serverChannel.get());
}

TEST_F(TCPConnectionTest, SendCutsDataIntoPiecesWithTheHandleOnTheLast) {
    // Made before the connection and read after it has gone, so the send lines are complete when
    // they are compared.
    auto trace = std::make_unique<TraceCapture>(3, 0x4);
    {
        LoopbackPeer peer;
        auto client = std::make_unique<Client>(winSock, 0);
        ASSERT_TRUE(client->connector.Connect(peer.Address().c_str()));
        ASSERT_TRUE(peer.Accept());
        const std::string data = Pattern<std::string>(10000);
        // 10000 bytes are cut into 4096, 4096 and 1808. The handle 5 goes with the last piece
        // alone, so its confirmation stands for the whole buffer; the others carry 0.
        EXPECT_EQ(client->connection.Send(reinterpret_cast<const uint8_t*>(data.data()), 10000, 5, 0, nullptr, nullptr),
                  1);
        EXPECT_TRUE(peer.Read(data.size()) == data);
    }
    std::vector<std::string> lines;
    for (const auto& line : trace->Lines())
        if (line.substr(0, 4) == "SE: ") lines.push_back(line);
    trace.reset();
    const std::vector<std::string> expected = {"SE: 0 sub len: 4096\n", "SE: 0 sub len: 4096\n",
                                               "SE: 5 sub len: 1808\n"};
    EXPECT_EQ(lines, expected);
}

TEST_F(TCPConnectionTest, ListenOnAPortInUseFails) {
    auto first = std::make_unique<TCPConnectionClass>(winSock, 0);
    TCPConnectionOptionsC options;
    options.listenPort = StartListening(*first);
    auto second = std::make_unique<TCPConnectionClass>(winSock, 10);
    ASSERT_TRUE(second->SetOptions(&options));
    EXPECT_FALSE(second->Listen());
    EXPECT_EQ(second->LastSocketError(), IP_ERR_ADDRINUSE);
    // A failed Listen is told twice, by the return value and by a disconnect event, so an owner
    // that only follows events hears of it too.
    EXPECT_EQ(NextCommEvent(*second), COMM_DISCONECTED);
    EXPECT_EQ(second->State(), TCP_CONN_IDLE);
    EXPECT_EQ(second->Reason(), TCP_REASON_SOCKET_ERROR);
}

TEST_F(TCPConnectionTest, SendIsRefusedUnlessOnline) {
    auto connection = std::make_unique<TCPConnectionClass>(winSock, 0);
    const uint8_t data[10] = {};
    // Starts at 9 to show that Send writes it: 0 means the refusal has nothing to do with a full
    // queue.
    uint8_t busy = 9;
    EXPECT_EQ(connection->Send(data, sizeof data, 1, 0, nullptr, &busy), 0);
    EXPECT_EQ(busy, 0);
    EXPECT_EQ(connection->Reason(), TCP_REASON_SOCKET_ERROR);
    StartListening(*connection);
    // The 1 in fourth place lets a send pass the queue limit but not the state check, and a null
    // busy pointer is accepted.
    EXPECT_EQ(connection->Send(data, sizeof data, 1, 1, nullptr, nullptr), 0);
    EXPECT_EQ(connection->Reason(), TCP_REASON_SOCKET_ERROR);
}

TEST_F(TCPConnectionTest, MegabyteInPiecesArrivesWithEveryHandleConfirmedOnceInOrder) {
    auto channel = std::make_unique<ChannelClass>(400, CH_MODE_MESSAGE, 28672);
    LoopbackPeer peer;
    auto client = std::make_unique<Client>(winSock, 0);
    ASSERT_TRUE(client->connector.Connect(peer.Address().c_str()));
    ASSERT_TRUE(peer.Accept());
    client->connection.RegisterChannel(channel.get());

    const std::string data = Pattern<std::string>(kMegabyte);
    std::string received;
    // The peer has to read while the test sends; otherwise the socket buffers fill, confirmations
    // stop and the send loop only runs into its deadline.
    std::thread reader([&] { received = peer.Read(data.size()); });
    // The sizes lie around the 4096 byte piece: 4096 stays whole, 4097 becomes two pieces and
    // 30000 becomes eight, one more than the default queue limit of 7, and must still be taken as
    // one send.
    const uint32_t sizes[] = {1, 100, 4096, 4097, 10000, 30000, 777};
    std::vector<uint32_t> handles;
    ChannelEventLog events;
    size_t offset = 0;
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (offset < data.size() && Clock::now() < deadline) {
        const uint32_t size = std::min<uint32_t>(sizes[handles.size() % 7], data.size() - offset);
        // Handles start at 1 because 0 is what the leading pieces of a cut buffer carry. A refused
        // send leaves both offset and handles as they are, so the same bytes are tried again with
        // the same number.
        const auto handle = static_cast<uint32_t>(handles.size() + 1);
        if (channel->Send(reinterpret_cast<const uint8_t*>(data.data()) + offset, size, handle, 0) == 1) {
            offset += size;
            handles.push_back(handle);
        } else {
            ASSERT_EQ(client->connection.Reason(), TCP_REASON_QUEUE_FULL);
            Signalled(channel->GetHandle(), 100);
        }
        events.Take(*channel);
    }
    // The last confirmations can arrive after the last send has been accepted, so they are
    // collected here before the comparison.
    while (events.confirmed.size() < handles.size() && Clock::now() < deadline) {
        Signalled(channel->GetHandle(), 100);
        events.Take(*channel);
    }
    reader.join();
    EXPECT_EQ(offset, data.size());
    // Comparing the whole lists catches a handle that is missing, doubled or out of order.
    EXPECT_EQ(events.confirmed, handles);
    EXPECT_TRUE(received == data) << "received " << received.size() << " bytes";
    client->connection.ReleaseChannel(channel.get());
}

TEST_F(TCPConnectionTest, MegabyteReachesASlowStreamReaderBeforeThePeersClose) {
    auto channel = std::make_unique<ChannelClass>(400, CH_MODE_STREAM, 8192);
    LoopbackPeer peer;
    auto client = std::make_unique<Client>(winSock, 0);
    client->connection.RegisterChannel(channel.get());
    ASSERT_TRUE(client->connector.Connect(peer.Address().c_str()));
    ASSERT_TRUE(peer.Accept());

    const std::string data = Pattern<std::string>(kMegabyte, 7);
    std::thread writer([&] {
        peer.Write(data);
        peer.CloseConnection();  // the close follows the data at once
    });
    std::string received;
    ChannelEventLog events;
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    int reads = 0;
    for (;;) {
        uint8_t buffer[1000];
        uint32_t length = sizeof buffer;
        // Receiving comes before the look at events.closed, so everything the channel already
        // holds is read before the loop may end; leaving as soon as the close event is taken could
        // lose the tail.
        if (channel->Receive(buffer, &length, nullptr, nullptr)) {
            received.append(reinterpret_cast<char*>(buffer), length);
            // Small reads with a pause at each 64th, some 16 pauses in about 1049 reads, hold the
            // reader back so that data is still on its way when the peer closes.
            if (++reads % 64 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        if (events.closed || Clock::now() > deadline) break;
        Signalled(channel->GetHandle(), 100);
        events.Take(*channel);
    }
    writer.join();
    EXPECT_TRUE(events.closed);
    EXPECT_TRUE(received == data) << "received " << received.size() << " bytes";
    EXPECT_TRUE(Eventually([&] { return !client->connector.IsConnected(); }));
    EXPECT_EQ(client->connection.Reason(), TCP_REASON_SOCKET_ERROR);
    EXPECT_EQ(client->connection.State(), TCP_CONN_IDLE);
    client->connection.ReleaseChannel(channel.get());
}

TEST_F(TCPConnectionTest, PeerResetDuringASendEndsOnlyTheConnection) {
    auto channel = std::make_unique<ChannelClass>(400, CH_MODE_MESSAGE, 28672);
    LoopbackPeer peer;
    auto client = std::make_unique<Client>(winSock, 0);
    client->connection.RegisterChannel(channel.get());
    ASSERT_TRUE(client->connector.Connect(peer.Address().c_str()));
    ASSERT_TRUE(peer.Accept());
    const std::string block = Pattern<std::string>(30000);
    ChannelEventLog events;
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    for (int i = 0; !events.closed && Clock::now() < deadline; ++i) {
        // Twenty rounds put data in flight first, so the reset meets a busy sender. The 1 in Send
        // lets blocks pass the queue limit so that writing goes on.
        if (i == 20) peer.Reset();
        if (channel->Send(reinterpret_cast<const uint8_t*>(block.data()), block.size(), 0, 1) != 1) {
            Signalled(channel->GetHandle(), 50);
        }
        events.Take(*channel);
    }
    EXPECT_TRUE(events.closed);
    EXPECT_TRUE(Eventually([&] { return !client->connector.IsConnected(); }));
    EXPECT_EQ(client->connection.State(), TCP_CONN_IDLE);
    EXPECT_EQ(client->connection.Reason(), TCP_REASON_SOCKET_ERROR);
    const uint32_t error = client->connection.LastSocketError();
    EXPECT_TRUE(error == IP_ERR_CONNRESET || error == IP_ERR_SHUTDOWN) << IPErrorName(error);
    client->connection.ReleaseChannel(channel.get());
}

TEST_F(TCPConnectionTest, FullWriteQueueRefusesNormalSendsAndWaitsWithoutSpinning) {
    LoopbackPeer peer;
    auto client = std::make_unique<Client>(winSock, 0);
    ASSERT_TRUE(client->connector.Connect(peer.Address().c_str()));
    ASSERT_TRUE(peer.Accept());
    // The peer reads nothing: sends that pass the queue limit pile up.
    const std::string piece = Pattern<std::string>(4096, 3);
    const auto* bytes = reinterpret_cast<const uint8_t*>(piece.data());
    std::string sent;
    // 400 pieces are 1638400 bytes, meant to exceed what the socket buffers hold, so that packets
    // stay queued.
    for (int i = 0; i < 400; ++i) {
        ASSERT_EQ(client->connection.Send(bytes, 4096, 0, 1, nullptr, nullptr), 1);
        sent += piece;
    }
    // Gives the connection's thread time to fill the socket and come to rest, so the queue is
    // still full when the normal send is tried.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    uint8_t busy = 0;
    EXPECT_EQ(client->connection.Send(bytes, 4096, 0, 0, nullptr, &busy), 0);
    EXPECT_EQ(busy, 1);
    EXPECT_EQ(client->connection.Reason(), TCP_REASON_QUEUE_FULL);

    // The limit is 100000 of 1000000 microseconds, a tenth of one core; a thread that retried the
    // blocked socket in a loop would use nearly all of it.
    const int64_t before = ProcessCpuMicros();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_LT(ProcessCpuMicros() - before, 100000) << "microseconds of CPU while blocked";

    EXPECT_TRUE(peer.Read(sent.size()) == sent);
}

TEST_F(TCPConnectionTest, IdleConnectedPairCostsNoCpu) {
    auto serverChannel = std::make_unique<ChannelClass>(300, CH_MODE_MESSAGE, 28672);
    auto clientChannel = std::make_unique<ChannelClass>(400, CH_MODE_STREAM, 28672);
    auto listener = std::make_unique<TCPConnectionClass>(winSock, 100);
    const uint16_t port = StartListening(*listener);
    auto client = std::make_unique<Client>(winSock, 0);
    client->connection.RegisterChannel(clientChannel.get());
    ASSERT_TRUE(client->connector.Connect(("127.0.0.1," + std::to_string(port)).c_str()));
    ASSERT_EQ(NextCommEvent(*listener), COMM_CALL_IND);
    CommunicationBaseClass* acceptedBase = nullptr;
    ASSERT_TRUE(listener->Accept(&acceptedBase, 200));
    std::unique_ptr<CommunicationBaseClass> accepted(acceptedBase);
    accepted->RegisterChannel(serverChannel.get());
    ASSERT_TRUE(Send(*clientChannel, "warm up"));
    ASSERT_EQ(ReceiveMessage(*serverChannel), "warm up");

    const int64_t before = ProcessCpuMicros();
    std::this_thread::sleep_for(std::chrono::seconds(5));
    // 50000 microseconds in 5 seconds is one percent of a core. The message exchanged before keeps
    // thread start and first-use costs out of the measurement.
    EXPECT_LT(ProcessCpuMicros() - before, 50000) << "microseconds of CPU in 5 s idle";

    accepted->ReleaseChannel(serverChannel.get());
    client->connection.ReleaseChannel(clientChannel.get());
}

TEST_F(TCPConnectionTest, CloseWaitsUntilTheBufferedDataHasLeft) {
    LoopbackPeer peer;
    auto client = std::make_unique<Client>(winSock, 0);
    ASSERT_TRUE(client->connector.Connect(peer.Address().c_str()));
    ASSERT_TRUE(peer.Accept());
    // The peer reads nothing yet: the socket fills and whole packets wait in the send buffer.
    const std::string data = Pattern<std::string>(400 * 4096, 5);
    for (size_t offset = 0; offset < data.size(); offset += 4096) {
        ASSERT_EQ(client->connection.Send(reinterpret_cast<const uint8_t*>(data.data()) + offset, 4096, 0, 1, nullptr,
                                         nullptr),
                  1);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::atomic<bool> closed{false};
    bool closeResult = false;
    // Close blocks until the connection is down, so it runs on a thread of its own while the test
    // looks on. closeResult is a plain bool and is read only after the join; closed is atomic
    // because it is checked earlier.
    std::thread closer([&] {
        closeResult = client->connector.Close();
        closed = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(closed);
    EXPECT_EQ(client->connection.State(), TCP_CONN_ONLINE);

    // Reading drains the socket and lets the close go on. Fewer bytes than were sent may come
    // back, because the read also ends at the close.
    const std::string received = peer.Read(data.size());  // up to the close
    closer.join();
    EXPECT_TRUE(closeResult);
    EXPECT_EQ(client->connection.State(), TCP_CONN_IDLE);
    EXPECT_EQ(client->connection.Reason(), TCP_REASON_DISCONNECTED);
    // Close drops the queue; every packet that had reached the send buffer arrives whole.
    EXPECT_GT(received.size(), 0u);
    EXPECT_EQ(received.size() % 4096, 0u);
    // What arrives must be a prefix of the data: a gap between packets would fail here although
    // the length is a multiple of 4096.
    EXPECT_TRUE(data.compare(0, received.size(), received) == 0);
}

TEST_F(TCPConnectionTest, CloseTimerEndsACloseThePeerNeverDrains) {
    LoopbackPeer peer;
    auto client = std::make_unique<Client>(winSock, 0);
    TCPConnectionOptionsC options;
    // 300 is far below the default of 10000, so the limit of three seconds below fails if the
    // option is not used.
    options.closeTimeout = 300;
    options.flags = 1;  // abortive: nothing lingers on the unread data
    ASSERT_TRUE(client->connection.SetOptions(&options));
    ASSERT_TRUE(client->connector.Connect(peer.Address().c_str()));
    ASSERT_TRUE(peer.Accept());
    const std::string piece = Pattern<std::string>(4096);
    for (int i = 0; i < 400; ++i) {
        client->connection.Send(reinterpret_cast<const uint8_t*>(piece.data()), 4096, 0, 1, nullptr, nullptr);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto start = Clock::now();
    EXPECT_TRUE(client->connector.Close());
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
    EXPECT_EQ(client->connection.State(), TCP_CONN_IDLE);
    EXPECT_EQ(client->connection.Reason(), TCP_REASON_DISCONNECTED);
    EXPECT_TRUE(peer.WaitClosed());
}

TEST_F(TCPConnectionTest, AThousandIgnoredEventsStopTheConnection) {
    auto connection = std::make_unique<TCPConnectionClass>(winSock, 0);
    // A disconnect command asks to accept in place, which an idle connection ignores.
    for (int i = 0; i < 1000; ++i) ASSERT_TRUE(connection->Disconnect());
    EXPECT_EQ(NextCommEvent(*connection), COMM_DISCONECTED);
    // Its thread has ended: what it would have to answer is refused at once.
    EXPECT_FALSE(connection->Listen());
    EXPECT_FALSE(connection->Connect("127.0.0.1,4000"));
    EXPECT_FALSE(connection->Disconnect());
    EXPECT_FALSE(connection->Close());
}

TEST_F(TCPConnectionTest, RejectIsRefusedThroughTheConnector) {
    auto client = std::make_unique<Client>(winSock, 0);
    const auto start = Clock::now();
    // No call is waiting, so the request is refused; the connector has to wake on that answer and
    // not on a long timeout, hence the time limit.
    EXPECT_FALSE(client->connector.Reject(3));
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(client->connection.Reason(), TCP_REASON_REFUSED);
    EXPECT_EQ(client->connection.State(), TCP_CONN_IDLE);
}

}  // namespace
