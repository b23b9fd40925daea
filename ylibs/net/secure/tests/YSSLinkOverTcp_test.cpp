// Two OEP links over loopback TCP with the secure channel below each (the
// tool's --yss on), built through the link's secure-channel operations.

#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "SecureLinkChannels.h"
#include "YSSTestSupport.h"
#include "net/link/OEPConfigIndFrameC.h"
#include "net/link/OEPLinkC.h"
#include "net/link/OEPLowerChannel.h"
#include "net/link/OEPOptionsC.h"
#include "net/link/tests/LinkPair.h"
#include "net/secure/YSSLinkChannel.h"
#include "net/transport/CBSC.h"
#include "net/transport/ChannelClass.h"
#include "net/transport/TCPConnectionClass.h"
#include "net/transport/WinSockClass.h"
#include "net/transport/tests/EventWaits.h"

using namespace yss_test;

namespace {

// Both links are built from these options, and the clear CONFIG_IND searched for in the capture is
// made from them too, so the two stay in step.
OEPOptionsC SecureOptions() {
    OEPOptionsC options;
    options.configWord7 = 4;
    options.secure = 1;
    return options;
}

// The CONFIG_IND a link with these options sends, as clear bytes.
Bytes ClearConfigInd(const OEPOptionsC& options) {
    // The casts keep only the low 8 bits, so an option of 300 would go out as 44. The result
    // serves as a search pattern that must be absent from the wire, which means something only
    // while it matches what the link sends.
    OEPConfigIndFrameC frame(options.maxData, options.window, options.localByte5,
                             static_cast<uint8_t>(options.packetWindow), static_cast<uint8_t>(options.configWord7),
                             static_cast<uint8_t>(options.configByte24), options.ident, 0);
    frame.SetCapabilities(static_cast<uint8_t>(options.capabilities));
    return Encoded(frame);
}

// A user channel on a link port.
struct PortUserC : ChannelEventLog {
    ChannelClass channel{1, CH_MODE_MESSAGE, 28672};

    // This overload hides the base version, hence the qualified call, which passes the user's own
    // channel.
    bool WaitFor(uint32_t code, int ms = kHandshakeMs) { return ChannelEventLog::WaitFor(channel, code, ms); }
};

// Sends out in messages of up to 10000 bytes (each waits for room in the
// window) and takes what arrives, until both are done or the time is up.
void Pump(PortUserC& end, const Bytes& out, Bytes* in, size_t expected) {
    size_t sent = 0;
    uint32_t handle = 1;
    uint8_t buffer[8192];
    // Running out of time is not reported here; the caller notices it because the received bytes
    // are then incomplete.
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while ((sent < out.size() || in->size() < expected) && Clock::now() < deadline) {
        bool progress = false;
        if (sent < out.size()) {
            // One megabyte, 1048576 bytes, goes out as 104 messages of 10000 and a last one of
            // 8576.
            const size_t size = std::min<size_t>(10000, out.size() - sent);
            // A result of 0 is no failure here: sent and handle move on only after success, so the
            // same piece is tried again in the next round.
            if (end.channel.Send(out.data() + sent, static_cast<uint32_t>(size), handle, 0) > 0) {
                sent += size;
                ++handle;
                progress = true;
            }
        }
        uint32_t length = sizeof buffer, received = 0;
        // length goes in as the buffer size and comes back as the number of bytes stored, so it is
        // reset before each further call. Pieces are simply appended, so message boundaries are
        // not checked.
        while (end.channel.Receive(buffer, &length, &received, nullptr)) {
            in->insert(in->end(), buffer, buffer + length);
            end.channel.ReceiveResponse(received);
            length = sizeof buffer;
            progress = true;
        }
        end.Take(end.channel);
        // Waits only when a round neither sent nor received. The limit of 100 ms brings the loop
        // back to its deadline check even if no event comes.
        if (!progress) PollWaitOne(end.channel.GetHandle()->GetHandle(), 100);
    }
}

Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(YSSLinkOverTcp, SecureLinksComeOnlineAndCarryAMegabyteOnPort11) {
    std::signal(SIGPIPE, SIG_DFL);
    auto secure = std::make_unique<SecureLinkChannelsC>();  // outlives the links

    auto winSock = std::make_unique<WinSockClass>();
    winSock->GetBindAddress() = kLoopback;
    auto listener = std::make_unique<TCPConnectionClass>(*winSock, 100);
    ASSERT_TRUE(listener->Listen());
    TCPConnectionInfoC info{};
    ASSERT_TRUE(listener->GetConnectionInfo(&info));
    auto client = std::make_unique<TCPConnectionClass>(*winSock, 200);
    ASSERT_TRUE(client->Connect(("127.0.0.1," + std::to_string(info.localPort)).c_str()));
    ASSERT_EQ(NextCommEvent(*listener), COMM_CALL_IND);
    CommunicationBaseClass* accepted = nullptr;
    ASSERT_TRUE(listener->Accept(&accepted, 300));
    std::unique_ptr<TCPConnectionClass> server(static_cast<TCPConnectionClass*>(accepted));
    ASSERT_EQ(NextCommEvent(*client), COMM_CONNECT);

    auto users = std::make_unique<PortUserC[]>(2);  // outlive the links they are registered on
    PortUserC& caller = users[0];
    PortUserC& listenerUser = users[1];
    const OEPOptionsC options = SecureOptions();
    auto clientLink = std::make_unique<OEPLinkC>(1000, client.get(), &options, secure->Ops());
    auto serverLink = std::make_unique<OEPLinkC>(2000, server.get(), &options, secure->Ops());
    ASSERT_EQ(secure->Channels().size(), 2u);
    // The channels are listed in the order the links created them, and the client link was built
    // first.
    YSSChannelClass* clientSecure = secure->Channels()[0];
    // Trust has to be in place before the links connect, because a side without a trusted key
    // accepts no peer key.
    ASSERT_TRUE(secure->TrustEachOther());
    const std::string capture = std::string(::testing::TempDir()) + "yss_link_sent_" + std::to_string(getpid()) + ".bin";
    ASSERT_TRUE(clientSecure->OpenSentCapture(capture.c_str()));

    bool serverUp = false;
    // Both ends must connect at the same time, as each handshake waits for the other side.
    // serverUp is read only after the join, and the assertions also follow it, since leaving the
    // test with a joinable thread would end the program.
    std::thread serverConnect([&] { serverUp = oeptest::ConnectLink(*serverLink, kHandshakeMs); });
    const bool clientUp = oeptest::ConnectLink(*clientLink, kHandshakeMs);
    serverConnect.join();
    ASSERT_TRUE(clientUp);
    ASSERT_TRUE(serverUp);
    EXPECT_EQ(clientLink->GetState(), OEP_ONLINE_S);
    EXPECT_EQ(serverLink->GetState(), OEP_ONLINE_S);

    ASSERT_TRUE(serverLink->RegisterChannel(&listenerUser.channel));
    ASSERT_TRUE(clientLink->RegisterChannel(&caller.channel));
    OEPOpenRequestC listen{11, OEP_OPEN_LISTEN}, call{11, OEP_OPEN_CALL};
    // The listening side opens first, so that port 11 has a listener when the call reaches it.
    ASSERT_TRUE(listenerUser.channel.Open(&listen));
    ASSERT_TRUE(caller.channel.Open(&call));
    ASSERT_TRUE(caller.WaitFor(CH_OPENED));
    ASSERT_TRUE(listenerUser.WaitFor(CH_OPENED));

    const Bytes up = Pattern(1 << 20, 71), down = Pattern(1 << 20, 72);
    Bytes atServer, atClient;
    // Both ends send and receive at once; if one side only sent, the other's window would fill and
    // stall.
    std::thread serverPump([&] { Pump(listenerUser, down, &atServer, up.size()); });
    Pump(caller, up, &atClient, down.size());
    serverPump.join();
    EXPECT_TRUE(atServer == up);
    EXPECT_TRUE(atClient == down);
    EXPECT_EQ(clientLink->GetLastError(), 0u);

    // What the client's secure channel put on the wire after its handshake.
    clientSecure->CloseSentCapture();
    const Bytes wire = ReadFile(capture);
    // The capture exceeds the 1048576 bytes of payload because the link's own frames are in it as
    // well.
    EXPECT_GT(wire.size(), up.size());
    EXPECT_FALSE(Contains(wire, ClearConfigInd(options)));
    EXPECT_FALSE(Contains(wire, Bytes(up.begin() + 4096, up.begin() + 4128)));
    std::remove(capture.c_str());

    // Taken down from the top: ports leave the links, the links go before the connections they
    // were given, and the secure channels' owner, declared first, goes last.
    clientLink->ReleaseChannel(&caller.channel);
    serverLink->ReleaseChannel(&listenerUser.channel);
    clientLink.reset();
    serverLink.reset();
    server.reset();
    client.reset();
    listener.reset();
}
