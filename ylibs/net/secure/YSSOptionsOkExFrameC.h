/*
 * Lays out the option answer that carries the flags byte: the constructor registers the checksum
 * ahead of both values, and the order of those calls sets the order of the fields.
 */
#pragma once

#include "foundation/YMsgUInt32Class.h"
#include "foundation/YMsgUInt8Class.h"
#include "net/secure/YSSFrameC.h"

// YFC_OPTIONSOK_EX: code, CRC, maximum data size, parameters word (8 bytes).
class YSSOptionsOkExFrameC : public YSSFrameC {
public:
    YSSOptionsOkExFrameC() : YSSFrameC(YFC_OPTIONSOK_EX) {
        AddCRCField();
        AddField(&maxDataSize_);
        AddField(&word_);
    }

    YMsgUInt32Class& MaxDataSize() { return maxDataSize_; }
    YMsgUInt8Class& ParametersWord() { return word_; }

private:
    YMsgUInt32Class maxDataSize_;
    YMsgUInt8Class word_;
};
