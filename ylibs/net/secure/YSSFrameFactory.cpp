/*
 * Maps a received or wanted frame code to a new, empty object of the matching frame class and
 * hands it over through the common base class. The caller fills or decodes the frame afterwards. A
 * further frame class needs both its include and its case here, or its code ends up as null.
 */
#include "net/secure/YSSFrameFactory.h"

#include <new>

#include "net/secure/YSSConnectConfFrameC.h"
#include "net/secure/YSSConnectIndFrameC.h"
#include "net/secure/YSSConnectReqFrameC.h"
#include "net/secure/YSSDataPacketFrameC.h"
#include "net/secure/YSSDisconnectReqFrameC.h"
#include "net/secure/YSSOptionsOkExFrameC.h"
#include "net/secure/YSSOptionsOkFrameC.h"
#include "net/secure/YSSOptionsReqFrameC.h"
#include "net/secure/YSSRsaConfFrameC.h"
#include "net/secure/YSSRsaReqFrameC.h"
#include "net/secure/YSSRsaTestFrameC.h"
#include "net/secure/YSSRsaTestOkFrameC.h"
#include "net/secure/YSSStreamConfFrameC.h"
#include "net/secure/YSSStreamReqFrameC.h"
#include "net/secure/YSSStreamTestFrameC.h"
#include "net/secure/YSSStreamTestOkFrameC.h"

std::unique_ptr<YSSFrameC> CreateYSSFrame(unsigned code) {
    YSSFrameC* frame = nullptr;
    switch (code) {
    // The nothrow form turns a failed allocation into a null pointer, so callers test one result
    // for both failures.
    case YFC_CONNECTCIND: frame = new (std::nothrow) YSSConnectIndFrameC; break;
    case YFC_CONNECTREQ: frame = new (std::nothrow) YSSConnectReqFrameC; break;
    case YFC_CONNECTCONF: frame = new (std::nothrow) YSSConnectConfFrameC; break;
    case YFC_DISCONNECTREQ: frame = new (std::nothrow) YSSDisconnectReqFrameC; break;
    case YFC_OPTIONSREQ: frame = new (std::nothrow) YSSOptionsReqFrameC; break;
    case YFC_OPTIONSOK: frame = new (std::nothrow) YSSOptionsOkFrameC; break;
    case YFC_RSAREQ: frame = new (std::nothrow) YSSRsaReqFrameC; break;
    case YFC_RSACONF: frame = new (std::nothrow) YSSRsaConfFrameC; break;
    case YFC_RSATEST: frame = new (std::nothrow) YSSRsaTestFrameC; break;
    case YFC_RSATESTOK: frame = new (std::nothrow) YSSRsaTestOkFrameC; break;
    case YFC_STREAMREQ: frame = new (std::nothrow) YSSStreamReqFrameC; break;
    case YFC_STREAMCONF: frame = new (std::nothrow) YSSStreamConfFrameC; break;
    case YFC_STREAMTEST: frame = new (std::nothrow) YSSStreamTestFrameC; break;
    case YFC_STREAMTESTOK: frame = new (std::nothrow) YSSStreamTestOkFrameC; break;
    case YFC_DATAPACKET: frame = new (std::nothrow) YSSDataPacketFrameC; break;
    case YFC_OPTIONSOK_EX: frame = new (std::nothrow) YSSOptionsOkExFrameC; break;
    // An unknown code leaves frame at nullptr.
    default: break;
    }
    // Ownership passes to the caller. The object is later deleted through a YSSFrameC pointer, so
    // that base class needs a virtual destructor.
    return std::unique_ptr<YSSFrameC>(frame);
}
