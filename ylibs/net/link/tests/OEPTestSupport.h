#pragma once

// Test helpers for OEP links over real loopback TCP: a user channel that
// records its events, one link end on a TCP connection, a linked pair, a raw
// socket peer that speaks OEP frames by hand, and process measurements.

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "LinkPair.h"
#include "foundation/PollWait.h"
#include "foundation/tests/Eventually.h"
#include "foundation/tests/ThreadCount.h"
#include "net/link/OEPConfigIndFrameC.h"
#include "net/link/OEPConnectConfFrameC.h"
#include "net/link/OEPConnectReqFrameC.h"
#include "net/link/OEPFrameC.h"
#include "net/link/OEPFrameTakerC.h"
#include "net/link/OEPLinkC.h"
#include "net/transport/CBSC.h"
#include "net/transport/ChannelClass.h"
#include "net/transport/TCPConnectionClass.h"
#include "net/transport/WinSockClass.h"
#include "net/transport/tests/LoopbackPeer.h"
#include "net/transport/tests/TestBytes.h"

namespace oeptest {

using namespace nettest;

// A link test whose threads have all ended when it ends.
class LinkTest : public ::testing::Test {
protected:
    void SetUp() override { baselineThreads = BaselineThreadCount(); }
    void TearDown() override { EXPECT_LE(ThreadCountSettled(baselineThreads), baselineThreads); }

    int baselineThreads = 0;
};

// True when a channel's history (or any text) holds part.
inline bool Contains(const StringC& text, const char* part) { return std::string(text.CStr()).find(part) != std::string::npos; }

// A message-mode channel of a link's user that records what its events say.
class UserChannelC : public ChannelEventLog {
public:
    explicit UserChannelC(uintptr_t key = 1) : channel(key, CH_MODE_MESSAGE, 28672) {}

    bool WaitFor(uint32_t code, int ms = kWaitMs) { return ChannelEventLog::WaitFor(channel, code, ms); }
    // Takes every queued event; true when one of them had code.
    bool TakeEventsUntil(uint32_t code) { return Take(channel, code); }

    // One received packet, confirmed to the link; false when none is queued.
    bool ReceiveOne(Bytes* out) {
        uint8_t buffer[4096];
        uint32_t length = sizeof buffer;
        uint32_t handle = 0;
        if (!channel.Receive(buffer, &length, &handle, nullptr)) return false;
        out->assign(buffer, buffer + length);
        channel.ReceiveResponse(handle);
        return true;
    }

    bool Open(uint16_t port, uint32_t mode) {
        OEPOpenRequestC request{port, mode};
        return channel.Open(&request);
    }

    int32_t Send(const Bytes& data, uint32_t handle) {
        return channel.Send(data.data(), static_cast<uint32_t>(data.size()), handle, 0);
    }

    OEPChannelInfoC Info() {
        OEPChannelInfoC info;
        channel.GetInfo(&info);
        return info;
    }

    ChannelClass channel;
};

// Options as the tool passes them, with a shorter answer time-out for tests.
inline OEPOptionsC TestOptions(uint32_t answerTimeout = 60000) {
    OEPOptionsC options;
    options.configWord7 = 4;
    options.answerTimeout = answerTimeout;
    return options;
}

// A raw TCP peer on 127.0.0.1 that writes and reads OEP frames by hand.
class RawPeerC : public LoopbackPeer {
public:
    // The link talks to a peer of this version (below 3: two-byte CLOSE_REQ).
    void SetVersion(uint32_t version) { taker_.SetPeerVersion(version); }

    using LoopbackPeer::Write;
    bool Write(const OEPFrameC& frame) { return Write(Encoded(frame)); }

    // Exactly count bytes, or fewer when ms pass or the link closes.
    Bytes ReadBytes(size_t count, int ms = kWaitMs) {
        Bytes data;
        const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
        while (data.size() < count && Clock::now() < deadline) {
            if (PollWaitOne(Connection(), 50) != 3) continue;
            uint8_t buffer[4096];
            const ssize_t n = recv(Connection(), buffer, std::min(sizeof buffer, count - data.size()), MSG_DONTWAIT);
            if (n == 0) break;
            if (n > 0) data.insert(data.end(), buffer, buffer + n);
        }
        return data;
    }

    // The next frame the link sent, cut by the link's own frame taker; empty after ms.
    Bytes ReadFrame(int ms = kWaitMs) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            int used = 0;
            const bool complete = !pending_.empty() && taker_.Put(pending_.data(), static_cast<int>(pending_.size()), &used);
            pending_.erase(pending_.begin(), pending_.begin() + used);
            if (complete) {
                Bytes frame(OEPFrameTakerC::kBufferSize);
                int length = static_cast<int>(frame.size());
                taker_.GetLastFrame(frame.data(), &length);
                taker_.Reset();
                frame.resize(static_cast<size_t>(length));
                return frame;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return {};
            const Bytes first = ReadBytes(1, static_cast<int>(left));
            if (first.empty()) return {};
            pending_.insert(pending_.end(), first.begin(), first.end());
            uint8_t buffer[8192];
            const ssize_t n = recv(Connection(), buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0) pending_.insert(pending_.end(), buffer, buffer + n);
        }
    }

    // The next frame with the given code, skipping others (KEEPALIVE and the like).
    Bytes ReadFrameWithCode(uint8_t code, int ms = kWaitMs) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return {};
            Bytes frame = ReadFrame(static_cast<int>(left));
            if (frame.empty() || (frame[0] & 0x0F) == code) return frame;
        }
    }

private:
    Bytes pending_;
    OEPFrameTakerC taker_;
};

// A link on a TCP connection to a raw peer.
class PeerLinkC {
public:
    explicit PeerLinkC(const OEPOptionsC& options) : tcp_(winSock_, 0), connector_(&tcp_, 0) {
        winSock_.GetBindAddress() = kLoopback;
        connector_.SetWaitTimeout(kWaitMs);
        if (connector_.Connect(peer.Address().c_str()) && peer.Accept())
            link = std::make_unique<OEPLinkC>(1000, &tcp_, &options);
    }
    ~PeerLinkC() { link.reset(); }

    RawPeerC peer;
    std::unique_ptr<OEPLinkC> link;

private:
    WinSockClass winSock_;
    TCPConnectionClass tcp_;
    CBSC connector_;
};

// A peer's CONFIG_IND with the given values, the rest as the defaults.
inline Bytes PeerConfigInd(uint16_t maxData = 4091, uint8_t packetWindow = 7, uint8_t version = 5, uint8_t refusal = 0) {
    Bytes bytes = Encoded(OEPConfigIndFrameC(maxData, 255, 0, packetWindow, 0, 0, "", refusal));
    bytes[1] = version;
    return bytes;
}

// Brings the raw peer's link online: the link's CONFIG_IND, then the peer's.
inline bool PeerOnline(PeerLinkC& end, const Bytes& peerConfig = PeerConfigInd()) {
    if (!end.link || !end.link->Connect(nullptr)) return false;
    const Bytes own = end.peer.ReadFrame();
    if (own.empty() || own[0] != 0x05 || !end.peer.Write(peerConfig)) return false;
    return NextCommEvent(*end.link) == COMM_CONNECT;
}

// Opens a call channel on port whose CONNECT_REQ the raw peer accepts with peerId;
// the channel's local id, or -1.
inline int PeerAcceptsCall(PeerLinkC& end, UserChannelC& channel, uint16_t port, uint8_t peerId) {
    if (!end.link->RegisterChannel(&channel.channel) || !channel.Open(port, OEP_OPEN_CALL)) return -1;
    const Bytes request = end.peer.ReadFrameWithCode(OEP_FRAME_CONNECT_REQ);
    if (request.size() != 4) return -1;
    end.peer.Write(OEPConnectConfFrameC(OEPConnectConfFrameC::ACCEPTED, request[3], peerId));
    return channel.WaitFor(CH_OPENED) ? request[3] : -1;
}


}  // namespace oeptest
