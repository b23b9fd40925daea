#pragma once

#include <cstdint>

#include "foundation/BinaryBufferC.h"
#include "foundation/YMsgBufferClass.h"
#include "foundation/YMsgStructClass.h"
#include "foundation/YMsgUInt32Class.h"
#include "foundation/YMsgUInt32LEClass.h"

// The 32-byte session key message of the high-security mode: a, b (LE), the
// 16 frame-key bytes, byteswap(a) + byteswap(b) (BE), byteswap(a) ^ byteswap(b) (LE).
// K1 is its first half, K2 its second.
class YSSStreamKeyMessageC : public YMsgStructClass {
public:
    static constexpr int kKeySize = 16;
    static constexpr int kEncodedSize = 32;

    YSSStreamKeyMessageC(uint32_t a, uint32_t b, const uint8_t* key);

    // False, with out emptied, when the message cannot be encoded.
    bool FirstHalf(BinaryBufferC& out) const;
    bool SecondHalf(BinaryBufferC& out) const;
    bool Whole(BinaryBufferC& out) const;

private:
    bool Part(BinaryBufferC& out, unsigned offset, unsigned length) const;

    YMsgUInt32LEClass a_;
    YMsgUInt32LEClass b_;
    YMsgBufferClass key_{kKeySize};
    YMsgUInt32Class sum_;
    YMsgUInt32LEClass xor_;
};
