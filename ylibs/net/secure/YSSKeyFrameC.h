#pragma once

#include "foundation/YMsgArrayClass.h"
#include "net/secure/YSSFrameC.h"

// Shape of the key frames: code, public key (DER), certificate (sent empty), CRC.
class YSSKeyFrameC : public YSSFrameC {
public:
    explicit YSSKeyFrameC(uint8_t code) : YSSFrameC(code) {
        AddField(&publicKey_);
        AddField(&certificate_);
        AddCRCField();
    }

    YMsgArrayClass& PublicKey() { return publicKey_; }
    YMsgArrayClass& Certificate() { return certificate_; }

private:
    YMsgArrayClass publicKey_;
    YMsgArrayClass certificate_;
};
