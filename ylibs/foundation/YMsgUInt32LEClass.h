#pragma once

#include "foundation/YMsgUInt32Class.h"

// Wire code 10: a 32-bit integer, little-endian.
class YMsgUInt32LEClass : public YMsgUInt32Class {
public:
    YMsgUInt32LEClass() : YMsgUInt32Class(1) {}

    int Type() const override { return 10; }
};
