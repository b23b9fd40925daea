#include "net/transport/ChannelBaseClass.h"

#include <algorithm>
#include <new>

#include "foundation/Trace.h"
#include "net/transport/DeferredStepsC.h"
#include "net/transport/PacketC.h"

ChannelBaseClass::ChannelBaseClass(uintptr_t key, uint32_t mode, uint32_t size)
    : event_(key), stepper_(std::make_shared<ChannelStepperC>([this] { event_.Post(); })) {
    Init(mode, size);
}

ChannelBaseClass::~ChannelBaseClass() {
    DetachStep();
    delete packets_;
    delete buffer_;
}

BasicSemClass* ChannelBaseClass::GetHandle() { return &event_; }

bool ChannelBaseClass::DeferStep() { return stepper_->HasStep() && DeferredStepsC::Defer(stepper_); }

void ChannelBaseClass::SignalOwner() {
    if (!DeferStep()) event_.Post();
}

uint32_t ChannelBaseClass::GetMaxPacketSize() { return PacketC::kMaxPayload; }

void ChannelBaseClass::Init(uint32_t mode, uint32_t size) {
    mode_ = mode;
    transport_ = nullptr;
    delete packets_;
    packets_ = nullptr;
    delete buffer_;
    buffer_ = nullptr;
    if (mode == CH_MODE_MESSAGE) {
        packets_ = new (std::nothrow) PacketQueueC;
        maxPackets_ = static_cast<int32_t>(size / PacketC::kMaxPayload);
        if (maxPackets_ == 0) maxPackets_ = kDefaultMaxPackets;
    } else {
        buffer_ = new (std::nothrow) Cbuffer(static_cast<int32_t>(std::min<uint32_t>(size, INT32_MAX)));
    }
}

// The event is set after the locks are left, so that the woken owner does not
// queue on them; an owner that takes the record first may then be woken once
// for nothing, and TakeEvent clears that signal.
void ChannelBaseClass::QueueEvent(uint32_t code, uint32_t parameter) {
    if (AddEvent(code, parameter)) SignalOwner();
}

// True when the record is the only one queued: the event must be set.
bool ChannelBaseClass::AddEvent(uint32_t code, uint32_t parameter) {
    CriticalSectionGuardC guard(eventLock_);
    CriticalSectionGuardC queue(events_.Lock());
    if (!events_.Add(EventRecord{code, parameter})) {
        DebugPrintLevel(1, "-- Channel error: event %s lost\n", ChannelEventName(static_cast<int>(code)));
        return false;
    }
    if (++eventCount_ > eventHighWater_) eventHighWater_ = eventCount_;
    return eventCount_ == 1;  // set already while events are queued
}

uint32_t ChannelBaseClass::TakeEvent(uint32_t* parameter) {
    // Owners poll between their waits: an empty queue is seen without the
    // locks (an event queued meanwhile sets the event and ends the next wait).
    if (eventCount_.load(std::memory_order_acquire) == 0) {
        if (event_.MayBeReadable()) ClearIfEmpty();
        return CH_NONE;
    }
    CriticalSectionGuardC guard(eventLock_);
    CriticalSectionGuardC queue(events_.Lock());
    auto* oldest = events_.Oldest();
    if (!oldest) return CH_NONE;  // the event was cleared with the last one taken
    const EventRecord record = oldest->value;
    events_.RemoveOldest();
    if (--eventCount_ == 0) event_.Clear();
    if (parameter) *parameter = record.parameter;
    return record.code;
}

void ChannelBaseClass::ClearIfEmpty() {
    CriticalSectionGuardC guard(eventLock_);
    if (eventCount_ == 0) event_.Clear();
}

// The packets and their CH_DATA_IND records are queued under the data lock;
// the event is set after it is left, so that the woken owner, whose Receive
// takes that lock, does not queue on it. (Message-mode channels that queue
// pieces post their events into this queue.)
int32_t ChannelBaseClass::QueuePieces(const uint8_t* data, int32_t length, uint32_t handle, uint32_t extra) {
    if (!packets_ || length < 0 || (!data && length > 0)) return 0;
    bool wake = false;
    {
        CriticalSectionGuardC guard(dataLock_);
        if (packets_->Count() >= maxPackets_) return 0;
        int32_t offset = 0;
        do {  // an empty message is one empty packet, so its handle is not lost
            const int32_t piece = std::min<int32_t>(length - offset, PacketC::kMaxPayload);
            const bool last = offset + piece == length;
            PacketC packet(piece > 0 ? data + offset : nullptr, static_cast<uint32_t>(piece), last ? handle : 0, 0,
                           extra);
            if (!packets_->Put(packet)) DebugPrintLevel(1, "-- Channel error: packet of %d bytes lost\n", piece);
            wake = AddEvent(CH_DATA_IND, 0) || wake;
            offset += piece;
        } while (offset < length);
    }
    if (wake) SignalOwner();
    return length;
}

void ChannelBaseClass::PushResponse(uint32_t handle) {
    CriticalSectionGuardC guard(responses_.Lock());
    if (!responses_.Add(handle)) {
        DebugPrintLevel(1, "-- Channel error: handle %u lost\n", handle);
        return;
    }
    if (++responseCount_ > responseHighWater_) responseHighWater_ = responseCount_;
}

bool ChannelBaseClass::TakeResponse(uint32_t handle, const char* operation) {
    CriticalSectionGuardC guard(responses_.Lock());
    auto* oldest = responses_.Oldest();
    if (!oldest) {
        DebugPrintLevel(0, "-- Channel error: %s Get failed\n", operation);
        return false;
    }
    if (oldest->value != handle) {
        // Left queued: the expected confirmation may still come.
        DebugPrintLevel(1, "-- Channel error: %s for unexpected handle %d. Expected: %d. In queue: %d\n",
                        operation, static_cast<int>(handle), static_cast<int>(oldest->value),
                        responseCount_);
        return false;
    }
    responses_.RemoveOldest();
    --responseCount_;
    return true;
}

void ChannelBaseClass::DropQueuedData() {
    if (!packets_) return;
    CriticalSectionGuardC guard(dataLock_);
    if (packets_->Count() == 0) return;
    {
        CriticalSectionGuardC events(eventLock_);
        CriticalSectionGuardC queue(events_.Lock());
        for (auto* oldest = events_.Oldest(); oldest && oldest->value.code == CH_DATA_IND;
             oldest = events_.Oldest()) {
            events_.RemoveOldest();
            --eventCount_;
        }
        if (eventCount_ == 0) event_.Clear();
    }
    packets_->Clear();
}
