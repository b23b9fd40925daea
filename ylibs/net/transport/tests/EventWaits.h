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

}  // namespace nettest
