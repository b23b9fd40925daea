#pragma once

#include "foundation/YMsgArrayClass.h"
#include "net/link/OEPFrameC.h"

// DATA: one piece of a user message; the high nibble of the header is the
// frame's sequence number on its channel.
class OEPDataFrameC : public OEPFrameC {
public:
    OEPDataFrameC(uint8_t sequence = 0, uint8_t dstChannel = 0, uint8_t srcChannel = 0, const uint8_t* data = nullptr,
                  unsigned length = 0);

    uint8_t Sequence() const { return GetHigh(); }
    uint8_t DstChannel() const { return dstChannel_.Get(); }
    uint8_t SrcChannel() const { return srcChannel_.Get(); }
    void GetData(const unsigned char** data, unsigned* length) const { payload_.GetData(data, length); }

private:
    YMsgUInt8Class dstChannel_;
    YMsgUInt8Class srcChannel_;
    YMsgArrayClass payload_;
};
