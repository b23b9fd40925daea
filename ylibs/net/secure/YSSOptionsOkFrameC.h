#pragma once

#include "net/secure/YSSValueFrameC.h"

// YFC_OPTIONSOK: the sender's maximum data size.
class YSSOptionsOkFrameC : public YSSValueFrameC {
public:
    YSSOptionsOkFrameC() : YSSValueFrameC(YFC_OPTIONSOK) {}

    YMsgUInt32Class& MaxDataSize() { return Value(); }
};
