#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>

#include "foundation/BasicSemClass.h"
#include "foundation/CriticalSectionClass.h"
#include "foundation/EventClass.h"
#include "foundation/LockedListC.h"
#include "net/transport/Cbuffer.h"
#include "net/transport/ChannelStepperC.h"
#include "net/transport/CommEvents.h"
#include "net/transport/PacketQueueC.h"

class CommunicationBaseClass;

// Channel modes: message keeps received data as packets with confirmation
// handles; any other value is stream mode (a byte ring buffer).
enum : uint32_t {
    CH_MODE_MESSAGE = 0,
    CH_MODE_STREAM = 1,
};

// End point of a transport's user: the transport pushes data (PutData) and
// CH_ events in; the user waits on GetHandle(), takes events and data. What
// a transport's thread brings in during one of its steps, the user may take
// on that thread once the step is over (SetStep); otherwise the event is set.
// Lock order: transport lock, data lock, event lock, a queue's own lock.
class ChannelBaseClass {
public:
    static constexpr int32_t kDefaultMaxPackets = 7;

    // size: bytes the channel holds; message mode keeps size / 4096 packets
    // (kDefaultMaxPackets when that is 0).
    ChannelBaseClass(uintptr_t key, uint32_t mode, uint32_t size);
    virtual ~ChannelBaseClass();
    ChannelBaseClass(const ChannelBaseClass&) = delete;
    ChannelBaseClass& operator=(const ChannelBaseClass&) = delete;

    // The channel's event: set while CH_ events are queued.
    virtual BasicSemClass* GetHandle();
    virtual void SetTransport(CommunicationBaseClass* transport) = 0;
    // Oldest event (CH_NONE when none); parameter receives its parameter.
    virtual uint32_t GetEvent(uint32_t* parameter) = 0;
    virtual int32_t Send(const uint8_t* data, uint32_t length, uint32_t handle, uint32_t extra) = 0;
    virtual bool Receive(uint8_t* buffer, uint32_t* length, uint32_t* handle, uint32_t* extra) = 0;
    virtual bool ReceiveResponse(uint32_t handle) = 0;
    virtual bool Open(const void* openData) = 0;
    virtual bool GetInfo(void* info) = 0;
    virtual bool Close() = 0;
    virtual int32_t Flush() = 0;
    virtual int32_t EnableRead() = 0;
    virtual int32_t EndOfTransfer(uint32_t value) = 0;
    virtual uint32_t GetMaxPacketSize();
    virtual void PostOpened() = 0;
    virtual void PostClosed() = 0;
    virtual void PostEOT() = 0;
    virtual uint32_t BytesAvailable() = 0;
    // Called by the transport with received bytes; returns the bytes taken.
    virtual int32_t PutData(const uint8_t* data, int32_t length, uint32_t handle, uint32_t extra) = 0;
    virtual void PostDataConf(uint32_t handle) = 0;
    virtual void PostEvent(uint32_t code, uint32_t parameter) = 0;
    // Creates the packet queue (message mode) or the ring buffer (stream mode).
    virtual void Init(uint32_t mode, uint32_t size);

    // The user's step for the queued events (true when it took them all);
    // null: the event is set. Waits for a step under way.
    void SetStep(ChannelStepperC::StepF step) { stepper_->SetStep(std::move(step)); }
    // Asks for the user's step at the end of this thread's transport step;
    // false when there is no step or no transport step under way.
    bool DeferStep();

    uint32_t Mode() const { return mode_; }
    bool EventsQueued() const { return eventCount_.load(std::memory_order_acquire) > 0; }
    bool IsMessageMode() const { return mode_ == CH_MODE_MESSAGE; }
    CommunicationBaseClass* Transport() const { return transport_; }
    int32_t MaxPackets() const { return maxPackets_; }

protected:
    // The mechanics below serve ChannelClass and other channel kinds alike.

    // Event record at the front of the queue, event set (event lock).
    void QueueEvent(uint32_t code, uint32_t parameter);
    // Oldest event or CH_NONE; clears the event once the queue is empty.
    uint32_t TakeEvent(uint32_t* parameter);
    // Message mode: length bytes as pieces of at most 4096 bytes, the handle
    // on the last, one CH_DATA_IND record each in the event queue; 0 when the queue is
    // already full.
    int32_t QueuePieces(const uint8_t* data, int32_t length, uint32_t handle, uint32_t extra);
    // A received handle that awaits confirmation (newest first).
    void PushResponse(uint32_t handle);
    // Takes the oldest awaited handle when it equals handle; traces otherwise.
    // operation names the caller in the traces ("ReceiveResponse").
    bool TakeResponse(uint32_t handle, const char* operation);
    // Message mode: drops the leading CH_DATA_IND events and every queued packet.
    void DropQueuedData();

    // Tells the owner that events wait: its step at the end of the
    // transport's step, or the event.
    void SignalOwner();
    // First in a destructor: no step runs from then on.
    void DetachStep() { stepper_->Detach(); }

    CriticalSectionClass& DataLock() { return dataLock_; }
    PacketQueueC* Packets() { return packets_; }
    Cbuffer* Buffer() { return buffer_; }
    void StoreTransport(CommunicationBaseClass* transport) { transport_ = transport; }

private:
    // Clears a signal left by a record taken before its event was set.
    void ClearIfEmpty();
    bool AddEvent(uint32_t code, uint32_t parameter);
    struct EventRecord {
        uint32_t code;
        uint32_t parameter;
    };

    EventClass event_;
    std::shared_ptr<ChannelStepperC> stepper_;
    PacketQueueC* packets_ = nullptr;
    int32_t maxPackets_ = 0;
    Cbuffer* buffer_ = nullptr;
    LockedListC<uint32_t> responses_;  // newest first
    int32_t responseCount_ = 0;
    int32_t responseHighWater_ = 0;
    CriticalSectionClass dataLock_;
    LockedListC<EventRecord> events_;  // newest first
    std::atomic<int32_t> eventCount_ = 0;  // changed under the locks only
    int32_t eventHighWater_ = 0;
    CriticalSectionClass eventLock_;
    std::atomic<CommunicationBaseClass*> transport_{nullptr};
    uint32_t mode_ = CH_MODE_MESSAGE;
};
