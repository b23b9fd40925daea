#pragma once

#include "net/secure/YSSEmptyFrameC.h"

// YFC_RSATESTOK: the client accepts the server's RSA test.
class YSSRsaTestOkFrameC : public YSSEmptyFrameC {
public:
    YSSRsaTestOkFrameC() : YSSEmptyFrameC(YFC_RSATESTOK) {}
};
