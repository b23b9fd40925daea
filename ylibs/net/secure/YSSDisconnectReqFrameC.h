#pragma once

#include "net/secure/YSSValueFrameC.h"

// YFC_DISCONNECTREQ: why the sender drops the handshake.
class YSSDisconnectReqFrameC : public YSSValueFrameC {
public:
    YSSDisconnectReqFrameC() : YSSValueFrameC(YFC_DISCONNECTREQ) {}

    YMsgUInt32Class& Reason() { return Value(); }
};
