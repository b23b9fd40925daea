#pragma once

#include <cstdint>

// A unit of data in the stack: four header words and at most 4096 bytes of
// payload in a pool block. Copies share the block, never the bytes.
class PacketC {
public:
    static constexpr uint32_t kMaxPayload = 4096;

    PacketC() = default;
    // data null: no payload. A length above kMaxPayload gives no payload.
    PacketC(const uint8_t* data, uint32_t length, uint32_t handle = 0, uint32_t channel = 0,
            uint32_t extra = 0);
    PacketC(const PacketC& other);
    PacketC& operator=(const PacketC& other);
    ~PacketC();

    // New payload, the other words kept; true when the packet now has payload.
    bool Assign(const uint8_t* data, uint32_t length);

    uint32_t Length() const { return length_; }
    uint32_t Handle() const { return handle_; }
    uint32_t Channel() const { return channel_; }
    uint32_t Extra() const { return extra_; }
    void SetHandle(uint32_t handle) { handle_ = handle; }
    void SetChannel(uint32_t channel) { channel_ = channel; }
    void SetExtra(uint32_t extra) { extra_ = extra; }

    // Payload, or null when the packet has none.
    const uint8_t* Data() const { return data_; }

private:
    void Release();
    void Fill(const uint8_t* data, uint32_t length);
    void Share(const PacketC& other);

    uint32_t length_ = 0;
    uint32_t handle_ = 0;
    uint32_t channel_ = 0;
    uint32_t extra_ = 0;
    uint8_t* data_ = nullptr;
};
