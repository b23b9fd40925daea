#pragma once

#include <atomic>
#include <cstdint>

#include "net/transport/ChannelClass.h"

// The lower channel of a link without the secure channel. The connection
// confirms every frame written; the link needs that only while it waits for
// room to send, so the confirmations are counted and become CH_DATA_CONF
// events only then: a link that sends is not woken for each of its frames.
class OEPPlainLowerChannelC : public ChannelClass {
public:
    using ChannelClass::ChannelClass;

    void PostDataConf(uint32_t handle) override;

    // Confirmations so far: taken before a send that may be refused.
    uint64_t Confirmations() const { return confirmations_.load(); }
    // The link waits for room after a send refused since mark: confirmations
    // are events again, and one is queued at once when any came since mark.
    void WantRoom(uint64_t mark);
    // The link sends again: confirmations are only counted.
    void RoomTaken() { roomWanted_.store(false); }

private:
    std::atomic<uint64_t> confirmations_{0};
    std::atomic<bool> roomWanted_{false};
};
