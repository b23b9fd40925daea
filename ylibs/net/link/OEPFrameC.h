#pragma once

#include <cstdint>

#include "foundation/YMsgStructClass.h"
#include "foundation/YMsgUInt8Class.h"

// OEP frame codes: the low nibble of a frame's first byte.
enum OEPFrameCodeE : uint8_t {
    OEP_FRAME_CONNECT_REQ = 0,
    OEP_FRAME_CONNECT_CONF = 1,
    OEP_FRAME_CLOSE_REQ = 2,
    OEP_FRAME_DATA = 3,
    OEP_FRAME_DATA_CONF = 4,
    OEP_FRAME_CONFIG_IND = 5,
    OEP_FRAME_KEEPALIVE = 6,
};

// Base of every OEP frame: the header byte, its low nibble the frame code and
// its high nibble a code-specific value. Derived frames add their fields.
class OEPFrameC : public YMsgStructClass {
public:
    OEPFrameC(uint8_t code, uint8_t high);

    // False, and no change, for 16 or more.
    bool SetCode(uint8_t code);
    uint8_t GetCode() const { return header_.Get() & 0x0F; }
    bool SetHigh(uint8_t value);
    uint8_t GetHigh() const { return header_.Get() >> 4; }

private:
    YMsgUInt8Class header_;
};
