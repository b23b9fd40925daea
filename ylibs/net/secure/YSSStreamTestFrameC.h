/*
 * Carries two separate messages behind the checksum; the constructor's calls fix their order, and
 * the accessors return the fields themselves, for filling as well as reading.
 */
#pragma once

#include "foundation/YMsgArrayClass.h"
#include "net/secure/YSSFrameC.h"

// YFC_STREAMTEST: code, CRC, message 1, message 2 (either may be empty).
class YSSStreamTestFrameC : public YSSFrameC {
public:
    YSSStreamTestFrameC() : YSSFrameC(YFC_STREAMTEST) {
        AddCRCField();
        AddField(&message1_);
        AddField(&message2_);
    }

    YMsgArrayClass& Message1() { return message1_; }
    YMsgArrayClass& Message2() { return message2_; }

private:
    YMsgArrayClass message1_;
    YMsgArrayClass message2_;
};
