#pragma once

#include "net/link/OEPFrameC.h"

// CONNECT_CONF: the answer to a CONNECT_REQ. Result 0 accepted, 1 refused for
// now (the requester may retry), any other value refused.
class OEPConnectConfFrameC : public OEPFrameC {
public:
    enum { ACCEPTED = 0, REFUSED_FOR_NOW = 1, REFUSED = 2 };

    OEPConnectConfFrameC(uint8_t result = 0, uint8_t dstChannel = 0, uint8_t srcChannel = 0);

    uint8_t Result() const { return result_.Get(); }
    uint8_t DstChannel() const { return dstChannel_.Get(); }
    uint8_t SrcChannel() const { return srcChannel_.Get(); }

private:
    YMsgUInt8Class result_;
    YMsgUInt8Class dstChannel_;
    YMsgUInt8Class srcChannel_;
};
