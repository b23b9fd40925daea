#pragma once

#include "net/secure/YSSArrayFrameC.h"

// YFC_RSATEST: hex text of an RSA block.
class YSSRsaTestFrameC : public YSSArrayFrameC {
public:
    YSSRsaTestFrameC() : YSSArrayFrameC(YFC_RSATEST) {}

    YMsgArrayClass& TestText() { return Array(); }
};
