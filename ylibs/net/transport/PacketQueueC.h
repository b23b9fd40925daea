#pragma once

#include <cstdint>

#include "foundation/CriticalSectionClass.h"
#include "foundation/LinkedListC.h"
#include "net/transport/PacketC.h"

// Locked first-in first-out list of packets with a count and a high-water mark.
class PacketQueueC {
public:
    PacketQueueC() = default;
    PacketQueueC(const PacketQueueC&) = delete;
    PacketQueueC& operator=(const PacketQueueC&) = delete;

    // False, with nothing changed, when no node can be allocated.
    bool Put(const PacketC& packet);
    // Copies the oldest packet into out and takes it; false when empty.
    bool Get(PacketC* out);
    void Clear();

    // For callers that look before they take; they hold Lock() around both.
    CriticalSectionClass& Lock() { return lock_; }
    // Oldest packet, or null when empty.
    const PacketC* Oldest();
    // Unlinks and destroys the oldest packet and lowers the count.
    bool TakeOldest();

    int Count() const;
    int HighWaterMark() const;

private:
    LinkedListC<PacketC> packets_;  // newest first
    mutable CriticalSectionClass lock_;
    int32_t count_ = 0;
    int32_t highWater_ = 0;
};
