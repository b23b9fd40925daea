#pragma once

#include "net/secure/YSSValueFrameC.h"

// YFC_CONNECTREQ: the session id the client computed.
class YSSConnectReqFrameC : public YSSValueFrameC {
public:
    YSSConnectReqFrameC() : YSSValueFrameC(YFC_CONNECTREQ) {}

    YMsgUInt32Class& SessionId() { return Value(); }
};
