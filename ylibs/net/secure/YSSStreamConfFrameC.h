#pragma once

#include "net/secure/YSSInitStringFrameC.h"

// YFC_STREAMCONF: the server's init string under the peer's public key.
class YSSStreamConfFrameC : public YSSInitStringFrameC {
public:
    YSSStreamConfFrameC() : YSSInitStringFrameC(YFC_STREAMCONF) {}
};
