#pragma once

#include <cstdint>

#include "foundation/YMsgStructClass.h"
#include "foundation/YMsgUInt16Class.h"
#include "foundation/YMsgUInt8Class.h"

// Frame codes: the first byte of every frame.
enum : uint8_t {
    YFC_CONNECTCIND = 0,
    YFC_CONNECTREQ = 1,
    YFC_CONNECTCONF = 2,
    YFC_DISCONNECTREQ = 3,
    YFC_OPTIONSREQ = 4,
    YFC_OPTIONSOK = 5,
    YFC_RSAREQ = 6,
    YFC_RSACONF = 7,
    YFC_RSATEST = 8,
    YFC_RSATESTOK = 9,
    YFC_STREAMREQ = 10,
    YFC_STREAMCONF = 11,
    YFC_STREAMTEST = 12,
    YFC_STREAMTESTOK = 13,
    YFC_DATAPACKET = 14,
    YFC_OPTIONSOK_EX = 15,
    YFC_COUNT = 16,
};

// "YFC_..." for 0..15, "Error:variable out of range" otherwise.
const char* YSSFrameName(unsigned code);

// A YSS frame: the code byte, the frame's fields and one big-endian CRC-16
// whose place differs between frames. The CRC covers the frame (CRC field 0)
// followed by the 16-byte frame key.
class YSSFrameC : public YMsgStructClass {
public:
    static constexpr int kKeySize = 16;

    explicit YSSFrameC(uint8_t code);
    ~YSSFrameC() override = default;

    uint8_t Code() const { return code_.Get(); }
    // Not owned; the caller keeps the 16 bytes alive while the frame is used.
    void SetKey(const uint8_t* key) { key_ = key; }

    // Once, on a fresh frame whose CRC field is still 0.
    virtual void ComputeCRC();
    // Leaves the CRC field 0.
    virtual bool CheckCRC();
    virtual void SetCRC(uint16_t crc) { crc_.Set(crc); }
    virtual uint16_t GetCRC() const { return crc_.Get(); }

    // Bytes the frame takes on the wire; 0 when it would pass 65535.
    uint16_t EncodedLength() const { return Size(); }

protected:
    // Derived frames add their fields in wire order, the CRC among them.
    void AddCRCField() { AddField(&crc_); }

private:
    // False when the frame cannot be encoded or no memory is left.
    bool Compute(uint16_t* crc) const;

    YMsgUInt8Class code_;
    YMsgUInt16Class crc_;
    const uint8_t* key_ = nullptr;
};

// A received disconnect reason as the receiver's YSSE_ code: 0..7 give 1..8, else 0.
uint32_t DisconnectReasonToError(int32_t reason);
