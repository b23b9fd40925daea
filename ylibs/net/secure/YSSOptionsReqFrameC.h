/*
 * Lays out the option request: both values are registered before the checksum, so although it is
 * as long as the extended answer, its fields sit at other offsets.
 */
#pragma once

#include "foundation/YMsgUInt32Class.h"
#include "foundation/YMsgUInt8Class.h"
#include "net/secure/YSSFrameC.h"

// YFC_OPTIONSREQ: code, maximum data size, parameters word, CRC (8 bytes).
class YSSOptionsReqFrameC : public YSSFrameC {
public:
    YSSOptionsReqFrameC() : YSSFrameC(YFC_OPTIONSREQ) {
        AddField(&maxDataSize_);
        AddField(&word_);
        AddCRCField();
    }

    YMsgUInt32Class& MaxDataSize() { return maxDataSize_; }
    YMsgUInt8Class& ParametersWord() { return word_; }

private:
    YMsgUInt32Class maxDataSize_;
    YMsgUInt8Class word_;
};
