#pragma once

#include <cstdint>

#include "foundation/YMsgStructClass.h"
#include "foundation/YMsgUInt32Class.h"

// The parameters of the channel authentication: the two session words of the
// login, each a u32 in network order.
class OapSessionWordsC : public YMsgStructClass {
public:
    OapSessionWordsC(uint32_t word1 = 0, uint32_t word2 = 0);

    uint32_t Word1() const { return word1_.Get(); }
    uint32_t Word2() const { return word2_.Get(); }
    bool IsComplete() const { return FieldCount() == 2; }

private:
    YMsgUInt32Class word1_;
    YMsgUInt32Class word2_;
};
