#pragma once

#include "foundation/YMsgStringClass.h"

// Wire code 8: a 16-bit length, little-endian, then the characters without NUL.
class YMsgStringLEClass : public YMsgStringClass {
public:
    YMsgStringLEClass() : YMsgStringClass(1) {}

    int Type() const override { return 8; }
};
