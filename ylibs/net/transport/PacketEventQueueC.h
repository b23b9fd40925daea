#pragma once

#include <cstdint>

#include "foundation/EventQueueC.h"
#include "net/transport/PacketC.h"

// Packet queue that is itself an event, set while it holds packets.
class PacketEventQueueC : public EventQueueC<PacketC> {
public:
    explicit PacketEventQueueC(uintptr_t key) : EventQueueC<PacketC>(key) {}

    using EventQueueC<PacketC>::Get;
    // Copies the oldest packet into out and takes it; false when empty.
    bool Get(PacketC* out) { return out != nullptr && Get(*out); }
};
