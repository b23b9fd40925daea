/*
 * Builds a DATA_CONF, whose sequence travels in the header and so must be below 16.
 */
#include "net/link/OEPDataConfFrameC.h"

OEPDataConfFrameC::OEPDataConfFrameC(uint8_t sequence, uint8_t dstChannel, uint8_t srcChannel)
    : OEPFrameC(OEP_FRAME_DATA_CONF, sequence) {
    dstChannel_.Set(dstChannel);
    srcChannel_.Set(srcChannel);
    AddField(&dstChannel_);
    AddField(&srcChannel_);
}
