#pragma once

#include <atomic>
#include <cstdint>

#include "foundation/EventQueueC.h"
#include "foundation/StringC.h"
#include "foundation/WaitableTimerClass.h"

class ChannelBaseClass;
class OEPChannelC;
class OEPLinkC;

// The data path of one link: users' pieces sent as DATA frames within the
// send window, received DATA frames handed to the channels, the users'
// responses sent back as DATA_CONF frames, and the close that waits for a
// channel's queues to drain.
class OEPLinkDataC {
public:
    OEPLinkDataC(OEPLinkC& link, uintptr_t sendKey, uintptr_t responseKey, uintptr_t closeTimerKey);

    // User operations: Send under the main lock, sending what it can on the
    // caller's thread; ReceiveResponse under the table lock, queued for the
    // link's caller to announce.
    int32_t Send(const uint8_t* data, uint32_t length, uint32_t handle, OEPChannelC* record);
    int32_t ReceiveResponse(uint32_t handle);

    // Members of the link's wait set.
    EventQueueC<uint32_t>& SendQueue() { return sendQueue_; }
    WaitableTimerClass& CloseTimer() { return closeTimer_; }
    EventClass& ResponsesQueue() { return responseQueue_; }
    bool ResponsesQueued() const { return responseQueue_.Count() > 0; }
    // Wakes the link thread for the queued responses.
    void AnnounceResponses() { responseQueue_.Announce(); }

    bool HasQueuedResponse(const OEPChannelC* record) const;
    bool SendingEnabled() const { return sendingEnabled_; }
    // The lower channel's handle of the packet being read.
    void SetLowerHandle(uint32_t handle) { lowerHandle_ = handle; }
    // Arms the close timer for the earliest postponed close, or stops it.
    void ArmCloseTimer();
    void CloseTimerExpired();
    // Traces what the stopped link left unanswered.
    void TraceLeftovers() const;

    // Actions.
    void SendRequest();
    void IgnoreSend();
    void ReceiveData();
    void HandleReceiveResponse();
    void IgnoreReceiveResponse();
    void DataConfirmation();
    void WriteQueueOn();

private:
    struct ResponseC {
        uint32_t handle;
        uint32_t id;
        bool operator==(const ResponseC&) const = default;
    };

    bool CanSendDirectly() const;
    int32_t QueuePieces(const uint8_t* data, uint32_t length, uint32_t handle, OEPChannelC* record);
    bool SendFromWriteQueue(OEPChannelC* record, bool fromSendRequest);
    // Confirmations of the plain lower channel so far (0 over the secure channel).
    uint64_t LowerConfirmations() const;
    void WriteQueueOff(uint64_t mark);
    bool DeliverData(OEPChannelC* record, const unsigned char* payload, unsigned length);
    StringC SequenceReport(const OEPChannelC* record, uint8_t sequence) const;
    bool SendDataConfFrame(OEPChannelC* record, uint32_t sequence);
    void ConfirmFrames(OEPChannelC* record, uint32_t sequence);
    void PostponedCloseCheck(OEPChannelC* record, const char* text, int level);

    OEPLinkC& link_;
    EventQueueC<uint32_t> sendQueue_;  // registration ids, one per piece
    EventQueueC<ResponseC> responseQueue_;
    WaitableTimerClass closeTimer_;
    bool sendingEnabled_ = true;
    bool directSend_ = false;  // Send runs the send action on the caller's thread
    uint32_t receiveHandle_ = 1;
    uint32_t lowerHandle_ = 0;
    std::atomic<uint32_t> responsesPut_{0};
    uint32_t responsesGot_ = 0;
};
