#pragma once

#include "foundation/YMsgUInt16Class.h"
#include "net/link/OEPFrameC.h"

// CONNECT_REQ: asks the peer to connect a channel to one of its ports.
class OEPConnectReqFrameC : public OEPFrameC {
public:
    OEPConnectReqFrameC(uint16_t port = 0, uint8_t srcChannel = 0);

    uint16_t Port() const { return port_.Get(); }
    uint8_t SrcChannel() const { return srcChannel_.Get(); }

private:
    YMsgUInt16Class port_;
    YMsgUInt8Class srcChannel_;
};
