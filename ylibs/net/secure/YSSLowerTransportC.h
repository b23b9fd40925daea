#pragma once

#include <cstdint>

#include "foundation/BinaryBufferC.h"
#include "foundation/EventClass.h"
#include "foundation/EventQueueC.h"
#include "foundation/YBufferC.h"
#include "net/secure/YSSHandleQueueC.h"

class YSSChannelClass;
class YSSFrameC;

// The secure channel's side towards the transport: the transport's events
// and packets, the buffer of received bytes cut into frames, and frames
// handed down. Runs on the channel's thread, except PostEvent and PutData,
// which the transport calls and which only queue.
class YSSLowerTransportC {
public:
    YSSLowerTransportC(YSSChannelClass& channel, uintptr_t moreDataKey, uintptr_t incomingKey,
                       uintptr_t lowerEventKey);

    // Members of the channel's wait set.
    EventClass& MoreData() { return moreData_; }
    YBufferC& Incoming() { return incoming_; }
    EventClass& LowerEvents() { return lowerEvents_; }
    int LowerEventCount() const { return lowerEvents_.Count(); }

    // From the transport.
    void PostEvent(uint32_t code, uint32_t parameter);
    int32_t PutData(const uint8_t* data, int32_t length, uint32_t handle, uint32_t extra);
    // The raw stream with nothing received before it waiting.
    bool ReceivesAtOnce();
    // Received bytes as the channel's thread takes them in the raw stream:
    // packets of at most 4096 bytes, each handed up, the handle confirmed.
    void ReceiveAtOnce(const uint8_t* data, int32_t length, uint32_t handle);
    // Towards the transport.
    int32_t Send(const uint8_t* data, uint32_t length, uint32_t handle, uint32_t extra, uint8_t* busy);
    bool Receive(uint8_t* buffer, uint32_t* length, uint32_t* handle);
    bool Confirm(uint32_t handle);
    // Dropped packets are still confirmed, so the transport goes on delivering.
    void DropPackets();
    // A fresh frame, keyed and checksummed; a non-zero handle asks the transport to confirm it.
    bool SendFrame(YSSFrameC& frame, uint32_t handle = 0);
    bool SendValueFrame(uint8_t code, uint32_t value, uint32_t handle = 0);

    // The channel's thread.
    void ChannelAction();
    void IncomingDataAction();
    void MoreDataAction();

    // A new run starts framed, with nothing buffered.
    void ResetFraming();
    void DropIncoming();
    // From frames to the raw stream: what is buffered is held for the opening.
    void SwitchToRawStream();
    // The buffer one lower packet is read into.
    void ResizeReceiveBuffer(uint32_t size);
    void FitReceiveBuffer(uint32_t size);

private:
    struct LowerEventC {
        uint32_t code = 0;
        uint32_t parameter = 0;
    };

    void Private_Receive();
    uint32_t GetNextFrame();
    uint32_t TakeBufferedStream();
    uint32_t HandleFrame(uint8_t code);
    bool TakeFrameBeforeClose();

    YSSChannelClass& channel_;
    EventClass moreData_;
    YBufferC incoming_;
    EventQueueC<LowerEventC> lowerEvents_;
    YSSHandleQueueC lowerResponses_;  // taken from below, not yet confirmed to the transport
    BinaryBufferC receiveBuffer_;
    uint32_t onlyFrames_ = 1;
    bool frameNeedsMore_ = false;  // the frame at the front of the incoming buffer is incomplete
};
