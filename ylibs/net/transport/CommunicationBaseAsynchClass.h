#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "foundation/EventQueueC.h"
#include "foundation/LockedListC.h"
#include "foundation/MultBasicSemClass.h"
#include "net/transport/CommunicationBaseClass.h"
#include "net/transport/PacketEventQueueC.h"
#include "net/transport/PacketQueueC.h"

// What both real transports share: Connect, Listen, Disconnect, Close and
// Reject queue a worker command (COMM_CMD_) for the subclass's thread, whose
// outcome the subclass reports with QueueCommEvent. Keys: k own event,
// k+1 command queue, k+2 packet event queue, k+3 and up the subclass's.
class CommunicationBaseAsynchClass : public CommunicationBaseClass {
public:
    static constexpr int kMaxAddress = 511;

    CommunicationBaseAsynchClass(uintptr_t key, bool withPacketQueue);
    ~CommunicationBaseAsynchClass() override;

    bool GetCommEvent(uint32_t* code, uint8_t* parameter) override;
    // Null gives an empty address; one above kMaxAddress is refused.
    bool Connect(const char* address) override;
    bool Listen() override;
    bool Disconnect() override;
    // Drops queued commands and packets, then queues COMM_CMD_CLOSE.
    bool Close() override;
    bool Reject(uint32_t reason) override;
    void SetDebugLevel(int32_t level) override;
    int32_t Send(const uint8_t* data, uint32_t length, uint32_t handle, uint32_t extra,
                 ChannelBaseClass* from, uint8_t* closed) override;

protected:
    // The subclass's thread waits on this set; it holds the command queue and
    // the packet event queue; the subclass adds its own objects (keys k+3..).
    MultBasicSemClass& WaitSet() { return waitSet_; }
    EventQueueC<uint32_t>& CommandQueue() { return commands_; }
    // Takes the oldest command and keeps it as the last command.
    bool TakeCommand(uint32_t* command);
    uint32_t LastCommand() const { return lastCommand_; }
    // Queues {code, parameter} for the owner and sets the own event.
    bool QueueCommEvent(uint32_t code, uint8_t parameter);
    int CommEventCount();
    // The address of the last Connect and the reason of the last Reject.
    StringC ConnectAddress();
    uint32_t RejectReason();
    // Incoming packet queue (key k+2), or null when not asked for.
    PacketEventQueueC* PacketQueue() { return packets_.get(); }
    // Outgoing packet queue, owned by the subclass; null unless it sets one.
    PacketQueueC* OutgoingQueue() { return outgoing_; }
    void SetOutgoingQueue(PacketQueueC* queue) { outgoing_ = queue; }
    int32_t DebugLevel() const { return debugLevel_; }
    // Queues a worker command; false when the queue cannot take it.
    bool QueueCommand(uint32_t command) { return commands_.Put(command); }

private:
    struct CommEventRecord {
        uint32_t code;
        uint8_t parameter;
    };

    char address_[kMaxAddress + 1] = {};
    uint32_t rejectReason_ = 0;
    MultBasicSemClass waitSet_;
    EventQueueC<uint32_t> commands_;
    std::atomic<uint32_t> lastCommand_{0};
    LockedListC<CommEventRecord> commEvents_;  // newest first
    int32_t commEventCount_ = 0;
    int32_t commEventHighWater_ = 0;
    PacketQueueC* outgoing_ = nullptr;
    std::unique_ptr<PacketEventQueueC> packets_;
    std::atomic<int32_t> debugLevel_{0};
};
