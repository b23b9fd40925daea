#pragma once

// Waits on the events of transports and channels, for tests that drive them
// without a connection holder.

#include <chrono>
#include <cstdint>
#include <vector>

#include "foundation/BasicSemClass.h"
#include "foundation/PollWait.h"
#include "net/transport/ChannelBaseClass.h"
#include "net/transport/CommunicationBaseClass.h"

namespace nettest {

using Clock = std::chrono::steady_clock;

constexpr int kEventWaitMs = 10000;

// Milliseconds left until deadline, never below 0.
inline int MsLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(left > 0 ? left : 0);
}

// Milliseconds since start.
inline long long MsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

inline bool Signalled(BasicSemClass* object, int ms) { return PollWaitOne(object->GetHandle(), ms) == 3; }

// The next connection event of a transport that no CBSC watches; COMM_NONE after ms.
inline uint32_t NextCommEvent(CommunicationBaseClass& transport, int ms = kEventWaitMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        uint32_t code = COMM_NONE;
        uint8_t parameter = 0;
        if (transport.GetCommEvent(&code, &parameter)) return code;
        if (MsLeft(deadline) == 0) return COMM_NONE;
        Signalled(transport.GetHandle(), MsLeft(deadline));
    }
}

// Every event a channel has queued, oldest first.
inline std::vector<uint32_t> TakeEvents(ChannelBaseClass& channel) {
    std::vector<uint32_t> events;
    uint32_t parameter = 0;
    for (uint32_t event = channel.GetEvent(&parameter); event != CH_NONE; event = channel.GetEvent(&parameter))
        events.push_back(event);
    return events;
}

// What a channel's events said so far, for a test that takes them itself.
struct ChannelEventLog {
    std::vector<uint32_t> confirmed;  // the handles of CH_DATA_CONF, in order
    int opened = 0;
    int closed = 0;
    int dataIndications = 0;

    // Takes queued events up to the first with code (true), or all of them.
    bool Take(ChannelBaseClass& channel, uint32_t code = CH_NONE) {
        uint32_t parameter = 0;
        for (uint32_t event = channel.GetEvent(&parameter); event != CH_NONE; event = channel.GetEvent(&parameter)) {
            if (event == CH_DATA_CONF) confirmed.push_back(parameter);
            if (event == CH_DATA_IND) ++dataIndications;
            if (event == CH_OPENED) ++opened;
            if (event == CH_CLOSED) ++closed;
            if (event == code) return true;
        }
        return false;
    }

    // Takes events until one with code arrives (true) or ms pass.
    bool WaitFor(ChannelBaseClass& channel, uint32_t code, int ms = kEventWaitMs) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            if (Take(channel, code)) return true;
            if (MsLeft(deadline) == 0) return false;
            Signalled(channel.GetHandle(), MsLeft(deadline));
        }
    }
};

}  // namespace nettest
