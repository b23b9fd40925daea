#pragma once

#include <cstdint>
#include <vector>

#include "net/transport/ChannelBaseClass.h"

// Every event a channel has queued, oldest first.
inline std::vector<uint32_t> TakeEvents(ChannelBaseClass& channel) {
    std::vector<uint32_t> events;
    uint32_t parameter = 0;
    for (uint32_t event = channel.GetEvent(&parameter); event != CH_NONE; event = channel.GetEvent(&parameter))
        events.push_back(event);
    return events;
}
