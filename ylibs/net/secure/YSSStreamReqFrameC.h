#pragma once

#include "net/secure/YSSInitStringFrameC.h"

// YFC_STREAMREQ: the client's init string under the peer's public key.
class YSSStreamReqFrameC : public YSSInitStringFrameC {
public:
    YSSStreamReqFrameC() : YSSInitStringFrameC(YFC_STREAMREQ) {}
};
