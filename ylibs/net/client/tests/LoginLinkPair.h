#pragma once

// Two OEP links over one loopback TCP connection in one process; the server
// end listens on link port 0 with a channel the test reads and writes by hand.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/PollWait.h"
#include "foundation/tests/ThreadCount.h"
#include "net/link/OEPLinkC.h"
#include "net/transport/CBSC.h"
#include "net/transport/ChannelClass.h"
#include "net/transport/TCPConnectionClass.h"
#include "net/transport/WinSockClass.h"
#include "net/transport/tests/EventWaits.h"
#include "net/transport/tests/TestBytes.h"

namespace logintest {

using namespace nettest;

constexpr uint32_t kLoopback = 0x7F000001;
constexpr int kWaitMs = 10000;

// Objects with locks live on the heap in these tests: a race checker takes a
// lock at a reused stack address for the old one.
inline bool ConnectLink(OEPLinkC& link) {
    auto connector = std::make_unique<CBSC>(&link, link.Key());
    connector->SetWaitTimeout(kWaitMs);
    return connector->Connect(nullptr);
}

// The count of threads at rest; the first thread ever started may bring a helper thread of the runtime.
inline int ThreadBaseline() {
    std::thread([] {}).join();
    return ThreadCount();
}

class LoginLinkPairC {
public:
    // listen: whether the server end listens on port 0. secure: both links
    // over YSS (its channels made through secureOps); beforeConnect runs once both links are built.
    explicit LoginLinkPairC(bool listen = true, bool secure = false, const std::function<void()>& beforeConnect = {},
                            const OEPSecureChannelOpsC& secureOps = {})
        : serverChannel(1, CH_MODE_MESSAGE, 28672), listener_(winSock_, 100), client_(winSock_, 0),
          clientConnector_(&client_, 0) {
        winSock_.GetBindAddress() = kLoopback;
        clientConnector_.SetWaitTimeout(kWaitMs);
        listener_.Listen();
        TCPConnectionInfoC info{};
        listener_.GetConnectionInfo(&info);
        const bool connected = clientConnector_.Connect(("127.0.0.1," + std::to_string(info.localPort)).c_str());
        CommunicationBaseClass* accepted = nullptr;
        if (connected && NextCommEvent(listener_) == COMM_CALL_IND && listener_.Accept(&accepted, 200))
            server_.reset(static_cast<TCPConnectionClass*>(accepted));
        if (!connected || !server_) return;
        OEPOptionsC options;
        options.configWord7 = 4;
        options.secure = secure ? 1 : 0;
        clientLink = std::make_unique<OEPLinkC>(1000, &client_, &options, secureOps);
        serverLink = std::make_unique<OEPLinkC>(2000, server_.get(), &options, secureOps);
        if (beforeConnect) beforeConnect();
        bool serverUp = false;
        std::thread server([&] { serverUp = ConnectLink(*serverLink); });
        const bool clientUp = ConnectLink(*clientLink);
        server.join();
        online_ = clientUp && serverUp;
        serverLink->RegisterChannel(&serverChannel);
        if (listen) {
            OEPOpenRequestC request{0, OEP_OPEN_LISTEN};
            serverChannel.Open(&request);
        }
    }
    ~LoginLinkPairC() {
        if (serverLink) serverLink->ReleaseChannel(&serverChannel);
        clientLink.reset();
        serverLink.reset();
    }

    bool Online() const { return online_; }

    // The next message the server end received on port 0, confirmed; empty after ms.
    Bytes NextMessage(int ms = kWaitMs) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            uint8_t buffer[4096];
            uint32_t length = sizeof buffer;
            if (serverChannel.Receive(buffer, &length, nullptr, nullptr)) return Bytes(buffer, buffer + length);
            uint32_t parameter = 0;
            if (serverChannel.GetEvent(&parameter) != CH_NONE) continue;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return {};
            PollWaitOne(serverChannel.GetHandle()->GetHandle(), static_cast<int>(left));
        }
    }

    bool Reply(const Bytes& message) {
        return serverChannel.Send(message.data(), static_cast<uint32_t>(message.size()), serverLink->NextSendHandle(),
                                  0) > 0;
    }

    std::unique_ptr<OEPLinkC> clientLink;
    std::unique_ptr<OEPLinkC> serverLink;
    ChannelClass serverChannel;

private:
    WinSockClass winSock_;
    TCPConnectionClass listener_;
    TCPConnectionClass client_;
    CBSC clientConnector_;
    std::unique_ptr<TCPConnectionClass> server_;
    bool online_ = false;
};

}  // namespace logintest
