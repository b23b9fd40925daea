#include "net/transport/PacketC.h"

#include <cstring>

#include "foundation/Trace.h"
#include "net/transport/PacketMemPool.h"

namespace {

// Packets made before any transport still get their payload.
PacketMemPool* Pool() {
    if (!ThePacketPool()) CreatePacketPool(8);
    return ThePacketPool();
}

}  // namespace

PacketC::PacketC(const uint8_t* data, uint32_t length, uint32_t handle, uint32_t channel, uint32_t extra)
    : handle_(handle), channel_(channel), extra_(extra) {
    Fill(data, length);
}

PacketC::PacketC(const PacketC& other)
    : handle_(other.handle_), channel_(other.channel_), extra_(other.extra_) {
    Share(other);
}

PacketC& PacketC::operator=(const PacketC& other) {
    if (this == &other) return *this;
    uint8_t* old = data_;
    handle_ = other.handle_;
    channel_ = other.channel_;
    extra_ = other.extra_;
    Share(other);  // the new reference first: other may share the old block
    if (old) Pool()->Free(old);
    return *this;
}

PacketC::~PacketC() { Release(); }

bool PacketC::Assign(const uint8_t* data, uint32_t length) {
    Release();
    Fill(data, length);
    return data_ != nullptr;
}

void PacketC::Release() {
    if (data_) Pool()->Free(data_);
    data_ = nullptr;
    length_ = 0;
}

// Takes a free block and copies the bytes; a packet without payload has length 0.
void PacketC::Fill(const uint8_t* data, uint32_t length) {
    data_ = nullptr;
    length_ = 0;
    if (!data) return;
    if (length > kMaxPayload) {
        DebugPrintLevel(1, "PacketC: payload of %u bytes above %u refused\n", length, kMaxPayload);
        return;
    }
    PacketMemPool* pool = Pool();
    data_ = pool ? pool->Alloc(length, nullptr) : nullptr;
    if (!data_) return;
    if (length) std::memcpy(data_, data, length);
    length_ = length;
}

// One more reference on other's block; an empty packet shares nothing.
void PacketC::Share(const PacketC& other) {
    data_ = other.data_ ? Pool()->Alloc(other.length_, other.data_) : nullptr;
    length_ = data_ ? other.length_ : 0;
}
