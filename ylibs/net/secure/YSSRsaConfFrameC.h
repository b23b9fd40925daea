#pragma once

#include "net/secure/YSSKeyFrameC.h"

// YFC_RSACONF: the server's RSA public key.
class YSSRsaConfFrameC : public YSSKeyFrameC {
public:
    YSSRsaConfFrameC() : YSSKeyFrameC(YFC_RSACONF) {}
};
