#pragma once

#include "net/link/OEPFrameC.h"

// CLOSE_REQ: tells the peer that a channel is closed; no answer.
class OEPCloseReqFrameC : public OEPFrameC {
public:
    OEPCloseReqFrameC(uint8_t dstChannel = 0, uint8_t srcChannel = 0);

    uint8_t DstChannel() const { return dstChannel_.Get(); }
    uint8_t SrcChannel() const { return srcChannel_.Get(); }

private:
    YMsgUInt8Class dstChannel_;
    YMsgUInt8Class srcChannel_;
};
