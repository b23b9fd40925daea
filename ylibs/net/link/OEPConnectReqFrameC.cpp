/*
 * Builds a CONNECT_REQ of four bytes: header, two-byte port, source channel.
 */
#include "net/link/OEPConnectReqFrameC.h"

OEPConnectReqFrameC::OEPConnectReqFrameC(uint16_t port, uint8_t srcChannel) : OEPFrameC(OEP_FRAME_CONNECT_REQ, 0) {
    port_.Set(port);
    srcChannel_.Set(srcChannel);
    AddField(&port_);
    AddField(&srcChannel_);
}
