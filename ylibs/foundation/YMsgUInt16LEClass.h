#pragma once

#include "foundation/YMsgUInt16Class.h"

// Wire code 12: a 16-bit integer, little-endian.
class YMsgUInt16LEClass : public YMsgUInt16Class {
public:
    YMsgUInt16LEClass() : YMsgUInt16Class(1) {}

    int Type() const override { return 12; }
};
