#pragma once

#include <cstdint>

#include "foundation/BinaryBufferC.h"
#include "foundation/StringC.h"
#include "foundation/YMsgShortOctetStringClass.h"
#include "foundation/YMsgStructClass.h"
#include "foundation/YMsgUInt32Class.h"
#include "foundation/YMsgUInt8Class.h"

// OUAP message types: the first byte of every message.
enum : uint8_t {
    OUAP_ACCESS_REQ = 1,
    OUAP_ACCESS_CONF = 2,
    OUAP_AUTH_REQ = 3,
    OUAP_AUTH_CONF = 4,
    OUAP_AUTH_REJECT = 5,
    OUAP_ACCESS_CONF_EX = 6,
    OUAP_AUTH_CONF_EX = 7,
};

// One OUAP message: the type byte, then the fields of its layout back to
// back. Each message class is used by both ends, to build and to read it.
class OUAPMessageC : public YMsgStructClass {
public:
    // One link message carries one OUAP message.
    static constexpr uint32_t kMaxMessage = 4091;
    // A text travels with an 8-bit length.
    static constexpr uint32_t kMaxText = 255;

    uint8_t MessageType() const { return type_; }
    // Reads received bytes with this layout; false when they are too short
    // or carry another type. Bytes after the last field are ignored.
    bool DecodeMessage(const uint8_t* data, uint32_t length);

    // The type byte of a received message; false when it is empty.
    static bool PeekType(const uint8_t* data, uint32_t length, uint8_t* type);

protected:
    explicit OUAPMessageC(uint8_t type);

    // Stores the bytes; false when they are more than a text can carry (the
    // message then refuses to encode rather than send them cut).
    static bool SetText(YMsgShortOctetStringClass& field, const void* data, uint32_t length);
    static bool SetText(YMsgShortOctetStringClass& field, const StringC& text);
    // Up to the first NUL.
    static StringC Text(const YMsgShortOctetStringClass& field);
    static BinaryBufferC Bytes(const YMsgShortOctetStringClass& field);

private:
    uint8_t type_;
    YMsgUInt8Class typeField_;
};
