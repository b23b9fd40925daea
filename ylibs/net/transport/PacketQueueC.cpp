/*
 * Keeps packets in arrival order under one lock, together with a running count and the highest
 * count reached. Get holds the lock across Oldest and TakeOldest, which enter it again, so the
 * lock has to be re-entrant.
 */
#include "net/transport/PacketQueueC.h"

bool PacketQueueC::Put(const PacketC& packet) {
    CriticalSectionGuardC guard(lock_);
    if (!packets_.Add(packet)) return false;
    if (++count_ > highWater_) highWater_ = count_;
    return true;
}

bool PacketQueueC::Get(PacketC* out) {
    CriticalSectionGuardC guard(lock_);
    const PacketC* oldest = Oldest();
    if (!oldest) return false;
    // A null out still takes the packet, which is then discarded.
    if (out) *out = *oldest;
    return TakeOldest();
}

void PacketQueueC::Clear() {
    CriticalSectionGuardC guard(lock_);
    while (count_ > 0) {
        // A list that runs out before the count does ends the loop by zeroing the count.
        if (!TakeOldest()) count_ = 0;
    }
}

const PacketC* PacketQueueC::Oldest() {
    CriticalSectionGuardC guard(lock_);
    auto* node = packets_.Oldest();
    return node ? &node->value : nullptr;
}

bool PacketQueueC::TakeOldest() {
    CriticalSectionGuardC guard(lock_);
    if (!packets_.RemoveOldest()) return false;
    --count_;
    return true;
}

int PacketQueueC::Count() const {
    CriticalSectionGuardC guard(lock_);
    return count_;
}

int PacketQueueC::HighWaterMark() const {
    CriticalSectionGuardC guard(lock_);
    return highWater_;
}
