#pragma once

#include <cstdint>

#include "net/transport/ChannelBaseClass.h"

// The concrete channel: sends straight down to its transport, receives what
// the transport pushes in, in message or stream mode.
class ChannelClass : public ChannelBaseClass {
public:
    ChannelClass(uintptr_t key, uint32_t mode, uint32_t size);
    // Releases itself from a transport it is still registered on.
    ~ChannelClass() override;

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

private:
    bool ReceivePacket(uint8_t* buffer, uint32_t* length, uint32_t* handle, uint32_t* extra,
                       uint32_t* confirm);
    bool ReceiveBytes(uint8_t* buffer, uint32_t* length, uint32_t* handle, uint32_t* extra,
                      uint32_t* confirm);
};
