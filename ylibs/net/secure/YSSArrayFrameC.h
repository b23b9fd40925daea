#pragma once

#include "foundation/YMsgArrayClass.h"
#include "net/secure/YSSFrameC.h"

// Shape of the frames with one array before the CRC: code, array, CRC.
class YSSArrayFrameC : public YSSFrameC {
public:
    explicit YSSArrayFrameC(uint8_t code) : YSSFrameC(code) {
        AddField(&array_);
        AddCRCField();
    }

    YMsgArrayClass& Array() { return array_; }

private:
    YMsgArrayClass array_;
};
