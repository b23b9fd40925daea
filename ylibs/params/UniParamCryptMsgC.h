#pragma once

#include <cstdint>

#include "foundation/StringC.h"
#include "foundation/YMsgArrayClass.h"
#include "foundation/YMsgStructClass.h"
#include "foundation/YMsgUInt32Class.h"

// Plain form of an encrypted parameter value: the value text (byte array,
// no NUL) and its checksum (32 bits, network order).
class UniParamCryptMsgC : public YMsgStructClass {
public:
    UniParamCryptMsgC();

    bool Set(const StringC& text, uint32_t checksum);
    StringC GetText() const;
    uint32_t GetChecksum() const { return checksum_.Get(); }

private:
    YMsgArrayClass text_;
    YMsgUInt32Class checksum_;
};
