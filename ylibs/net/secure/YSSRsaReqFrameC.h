#pragma once

#include "net/secure/YSSKeyFrameC.h"

// YFC_RSAREQ: the client's RSA public key.
class YSSRsaReqFrameC : public YSSKeyFrameC {
public:
    YSSRsaReqFrameC() : YSSKeyFrameC(YFC_RSAREQ) {}
};
