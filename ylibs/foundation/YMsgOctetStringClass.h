#pragma once

#include "foundation/YMsgArrayClass.h"

// Wire code 4: a 16-bit length, little-endian, then that many bytes.
class YMsgOctetStringClass : public YMsgArrayClass {
public:
    YMsgOctetStringClass() : YMsgArrayClass(1, 0) {}

    int Type() const override { return 4; }
};
