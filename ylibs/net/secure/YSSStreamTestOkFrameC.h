#pragma once

#include "net/secure/YSSEmptyFrameC.h"

// YFC_STREAMTESTOK: the server accepts the stream test.
class YSSStreamTestOkFrameC : public YSSEmptyFrameC {
public:
    YSSStreamTestOkFrameC() : YSSEmptyFrameC(YFC_STREAMTESTOK) {}
};
