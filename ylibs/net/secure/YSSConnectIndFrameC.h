#pragma once

#include "net/secure/YSSValueFrameC.h"

// YFC_CONNECTCIND: the sender's connect random value.
class YSSConnectIndFrameC : public YSSValueFrameC {
public:
    YSSConnectIndFrameC() : YSSValueFrameC(YFC_CONNECTCIND) {}

    YMsgUInt32Class& RandomValue() { return Value(); }
};
