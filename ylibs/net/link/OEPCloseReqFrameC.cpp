/*
 * Builds the three bytes of a CLOSE_REQ: header, destination channel, then source channel, in
 * AddField order.
 */
#include "net/link/OEPCloseReqFrameC.h"

OEPCloseReqFrameC::OEPCloseReqFrameC(uint8_t dstChannel, uint8_t srcChannel) : OEPFrameC(OEP_FRAME_CLOSE_REQ, 0) {
    dstChannel_.Set(dstChannel);
    srcChannel_.Set(srcChannel);
    AddField(&dstChannel_);
    AddField(&srcChannel_);
}
