#pragma once

#include "net/link/OEPFrameC.h"

// DATA_CONF: confirms received DATA of one channel; the high nibble of the
// header is the sequence number that the confirming end expects next.
class OEPDataConfFrameC : public OEPFrameC {
public:
    OEPDataConfFrameC(uint8_t sequence = 0, uint8_t dstChannel = 0, uint8_t srcChannel = 0);

    uint8_t Sequence() const { return GetHigh(); }
    uint8_t DstChannel() const { return dstChannel_.Get(); }
    uint8_t SrcChannel() const { return srcChannel_.Get(); }

private:
    YMsgUInt8Class dstChannel_;
    YMsgUInt8Class srcChannel_;
};
