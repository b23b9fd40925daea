#pragma once

#include "foundation/YMsgArrayClass.h"
#include "net/secure/YSSFrameC.h"

// Shape of the init-string frames: code, CRC, RSA-encrypted init string.
class YSSInitStringFrameC : public YSSFrameC {
public:
    explicit YSSInitStringFrameC(uint8_t code) : YSSFrameC(code) {
        AddCRCField();
        AddField(&initString_);
    }

    YMsgArrayClass& InitString() { return initString_; }

private:
    YMsgArrayClass initString_;
};
