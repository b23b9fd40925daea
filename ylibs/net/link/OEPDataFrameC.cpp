/*
 * Builds a DATA frame from a sequence below 16, the two channel numbers and the payload.
 */
#include "net/link/OEPDataFrameC.h"

OEPDataFrameC::OEPDataFrameC(uint8_t sequence, uint8_t dstChannel, uint8_t srcChannel, const uint8_t* data,
                             unsigned length)
    : OEPFrameC(OEP_FRAME_DATA, sequence) {
    dstChannel_.Set(dstChannel);
    srcChannel_.Set(srcChannel);
    // A null data pointer gives an empty payload whatever length says.
    payload_.SetData(data, data != nullptr ? length : 0);
    AddField(&dstChannel_);
    AddField(&srcChannel_);
    AddField(&payload_);
}
