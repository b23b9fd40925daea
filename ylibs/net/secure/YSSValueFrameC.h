#pragma once

#include "foundation/YMsgUInt32Class.h"
#include "net/secure/YSSFrameC.h"

// Shape of the frames that carry one u32: code, value, CRC (7 bytes).
class YSSValueFrameC : public YSSFrameC {
public:
    explicit YSSValueFrameC(uint8_t code) : YSSFrameC(code) {
        AddField(&value_);
        AddCRCField();
    }

    YMsgUInt32Class& Value() { return value_; }

private:
    YMsgUInt32Class value_;
};
