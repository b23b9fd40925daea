#pragma once

#include "net/link/OEPFrameC.h"

// CLOSE_REQ as peers below version 3 send and expect it: without srcChannel.
class OEPCloseReqShortFrameC : public OEPFrameC {
public:
    explicit OEPCloseReqShortFrameC(uint8_t dstChannel = 0);

    uint8_t DstChannel() const { return dstChannel_.Get(); }

private:
    YMsgUInt8Class dstChannel_;
};
