#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "net/transport/ChannelBaseClass.h"
#include "net/transport/ChannelStepperC.h"
#include "net/transport/DeferredStepsC.h"

// The concrete channel: sends straight down to its transport, receives what
// the transport pushes in, in message or stream mode. What a transport's
// thread brings in during one of its steps, the owner may take on that
// thread once the step is over (SetStep); otherwise the event is set.
class ChannelClass : public ChannelBaseClass {
public:
    ChannelClass(uintptr_t key, uint32_t mode, uint32_t size);
    // Releases itself from a transport it is still registered on.
    ~ChannelClass() override;

    // The owner's step for the queued events (true when it took them all);
    // null: the event is set. Waits for a step under way.
    void SetStep(ChannelStepperC::StepF step) { stepper_->SetStep(std::move(step)); }
    // Asks for the owner's step at the end of this thread's transport step;
    // false when there is no step or no transport step under way.
    bool DeferStep() { return stepper_->HasStep() && DeferredStepsC::Defer(stepper_); }

    void SetTransport(CommunicationBaseClass* transport) override;
    uint32_t GetEvent(uint32_t* parameter) override;
    int32_t Send(const uint8_t* data, uint32_t length, uint32_t handle, uint32_t extra) override;
    // Message mode: one packet; a buffer too small leaves it queued and sets
    // *length to the length needed. Without a handle pointer, a handled
    // packet is confirmed at once. Stream mode: up to *length bytes.
    bool Receive(uint8_t* buffer, uint32_t* length, uint32_t* handle, uint32_t* extra) override;
    // Confirms the oldest received handle (message mode) through the transport.
    bool ReceiveResponse(uint32_t handle) override;
    bool Open(const void* openData) override;
    bool GetInfo(void* info) override;
    bool Close() override;
    int32_t Flush() override;
    int32_t EnableRead() override;
    int32_t EndOfTransfer(uint32_t value) override;
    uint32_t GetMaxPacketSize() override;
    void PostOpened() override;
    void PostClosed() override;
    void PostEOT() override;
    uint32_t BytesAvailable() override;
    int32_t PutData(const uint8_t* data, int32_t length, uint32_t handle, uint32_t extra) override;
    void PostDataConf(uint32_t handle) override;
    void PostEvent(uint32_t code, uint32_t parameter) override;

protected:
    void SignalOwner() override;

private:
    bool ReceivePacket(uint8_t* buffer, uint32_t* length, uint32_t* handle, uint32_t* extra,
                       uint32_t* confirm);
    bool ReceiveBytes(uint8_t* buffer, uint32_t* length, uint32_t* handle, uint32_t* extra,
                      uint32_t* confirm);

    std::shared_ptr<ChannelStepperC> stepper_;
};
