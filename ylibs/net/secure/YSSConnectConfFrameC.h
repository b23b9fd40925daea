#pragma once

#include "net/secure/YSSValueFrameC.h"

// YFC_CONNECTCONF: the session id the server computed.
class YSSConnectConfFrameC : public YSSValueFrameC {
public:
    YSSConnectConfFrameC() : YSSValueFrameC(YFC_CONNECTCONF) {}

    YMsgUInt32Class& SessionId() { return Value(); }
};
