/*
 * Builds the four bytes of a CONNECT_CONF: header, result, destination channel and source channel,
 * in that order.
 */
#include "net/link/OEPConnectConfFrameC.h"

OEPConnectConfFrameC::OEPConnectConfFrameC(uint8_t result, uint8_t dstChannel, uint8_t srcChannel)
    : OEPFrameC(OEP_FRAME_CONNECT_CONF, 0) {
    result_.Set(result);
    dstChannel_.Set(dstChannel);
    srcChannel_.Set(srcChannel);
    AddField(&result_);
    AddField(&dstChannel_);
    AddField(&srcChannel_);
}
