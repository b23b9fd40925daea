#pragma once

// Two OEP links over one real loopback TCP connection, in one process, for
// the tests of the link and of the layers above it.

#include <memory>
#include <string>
#include <thread>

#include "net/link/OEPLinkC.h"
#include "net/link/OEPLowerChannel.h"
#include "net/transport/CBSC.h"
#include "net/transport/TCPConnectionClass.h"
#include "net/transport/WinSockClass.h"
#include "net/transport/tests/EventWaits.h"
#include "net/transport/tests/LoopbackPeer.h"

namespace oeptest {

constexpr int kWaitMs = 10000;

// Test objects that hold locks live on the heap: a race checker forgets a
// freed block's locks, but not those of a stack frame that is used again.

// A link whose CONFIG_IND exchange is started with a blocking connector.
inline bool ConnectLink(OEPLinkC& link, int ms = kWaitMs) {
    auto connector = std::make_unique<CBSC>(&link, link.Key());
    connector->SetWaitTimeout(ms);
    return connector->Connect(nullptr);
}

// Two links over one loopback TCP connection, in one process; with secure
// operations both make their lower channels through them.
class LinkPairC {
public:
    LinkPairC(const OEPOptionsC& clientOptions, const OEPOptionsC& serverOptions,
              const OEPSecureChannelOpsC& secure = {})
        : listener_(winSock_, 100), client_(winSock_, 0), clientConnector_(&client_, 0) {
        winSock_.GetBindAddress() = nettest::kLoopback;
        clientConnector_.SetWaitTimeout(kWaitMs);
        listener_.Listen();
        TCPConnectionInfoC info{};
        listener_.GetConnectionInfo(&info);
        const bool connected = clientConnector_.Connect(("127.0.0.1," + std::to_string(info.localPort)).c_str());
        CommunicationBaseClass* accepted = nullptr;
        if (connected && nettest::NextCommEvent(listener_) == COMM_CALL_IND && listener_.Accept(&accepted, 200))
            server_.reset(static_cast<TCPConnectionClass*>(accepted));
        if (!server_) return;
        clientLink = std::make_unique<OEPLinkC>(1000, &client_, &clientOptions, secure);
        serverLink = std::make_unique<OEPLinkC>(2000, server_.get(), &serverOptions, secure);
    }
    ~LinkPairC() {
        clientLink.reset();
        serverLink.reset();
    }

    // Both links online.
    bool Connect() {
        if (!serverLink) return false;
        bool serverUp = false;
        std::thread server([&] { serverUp = ConnectLink(*serverLink); });
        const bool clientUp = ConnectLink(*clientLink);
        server.join();
        return clientUp && serverUp;
    }

    // The server's end of the TCP connection; null when none was accepted.
    TCPConnectionClass* ServerConnection() { return server_.get(); }

    std::unique_ptr<OEPLinkC> clientLink;
    std::unique_ptr<OEPLinkC> serverLink;

private:
    WinSockClass winSock_;
    TCPConnectionClass listener_;
    TCPConnectionClass client_;
    CBSC clientConnector_;
    std::unique_ptr<TCPConnectionClass> server_;
};

}  // namespace oeptest
