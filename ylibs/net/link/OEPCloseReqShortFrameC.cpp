/*
 * Builds the two-byte CLOSE_REQ, which ends after the destination channel.
 */
#include "net/link/OEPCloseReqShortFrameC.h"

OEPCloseReqShortFrameC::OEPCloseReqShortFrameC(uint8_t dstChannel) : OEPFrameC(OEP_FRAME_CLOSE_REQ, 0) {
    dstChannel_.Set(dstChannel);
    AddField(&dstChannel_);
}
