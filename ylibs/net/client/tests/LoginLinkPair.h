#pragma once

// Two OEP links over one loopback TCP connection in one process; the server
// end listens on link port 0 with a channel the test reads and writes by hand.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "foundation/tests/ThreadCount.h"
#include "net/link/OEPLinkC.h"
#include "net/link/tests/LinkPair.h"
#include "net/transport/ChannelClass.h"
#include "net/transport/tests/EventWaits.h"
#include "net/transport/tests/TestBytes.h"

namespace logintest {

using namespace nettest;
using oeptest::kWaitMs;

// The link options of the tool, over YSS when secure.
inline OEPOptionsC LoginOptions(bool secure) {
    OEPOptionsC options;
    options.configWord7 = 4;
    options.secure = secure ? 1 : 0;
    return options;
}

class LoginLinkPairC : public oeptest::LinkPairC {
public:
    // listen: whether the server end listens on port 0. secure: both links
    // over YSS (its channels made through secureOps); beforeConnect runs once both links are built.
    explicit LoginLinkPairC(bool listen = true, bool secure = false, const std::function<void()>& beforeConnect = {},
                            const OEPSecureChannelOpsC& secureOps = {})
        : LinkPairC(LoginOptions(secure), LoginOptions(secure), secureOps), serverChannel(1, CH_MODE_MESSAGE, 28672) {
        if (!serverLink) return;
        if (beforeConnect) beforeConnect();
        online_ = Connect();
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
            if (MsLeft(deadline) == 0) return {};
            Signalled(serverChannel.GetHandle(), MsLeft(deadline));
        }
    }

    bool Reply(const Bytes& message) {
        return serverChannel.Send(message.data(), static_cast<uint32_t>(message.size()), serverLink->NextSendHandle(),
                                  0) > 0;
    }

    ChannelClass serverChannel;

private:
    bool online_ = false;
};

}  // namespace logintest
