/*
 * Builds the session key message and hands out copies of its halves or the whole. The constructor
 * fixes all five fields, with the sum and the exclusive-or derived from a and b, and the three
 * public getters share Part.
 */
#include "net/secure/YSSStreamKeyMessageC.h"

namespace {

uint32_t ByteSwap(uint32_t x) { return __builtin_bswap32(x); }

}  // namespace

YSSStreamKeyMessageC::YSSStreamKeyMessageC(uint32_t a, uint32_t b, const uint8_t* key) {
    a_.Set(a);
    b_.Set(b);
    if (key != nullptr) key_.SetData(key, kKeySize);
    // The sum wraps modulo 2^32. For a = 1 and b = 2 the swapped values are 0x01000000 and
    // 0x02000000, giving 0x03000000.
    sum_.Set(ByteSwap(a) + ByteSwap(b));
    xor_.Set(ByteSwap(a) ^ ByteSwap(b));
    AddField(&a_);
    AddField(&b_);
    AddField(&key_);
    AddField(&sum_);
    AddField(&xor_);
}

bool YSSStreamKeyMessageC::Part(BinaryBufferC& out, unsigned offset, unsigned length) const {
    const unsigned char* encoded = Message();
    // The size must be exactly 32, or the fixed offsets of the halves could reach past the encoded
    // bytes.
    if (encoded == nullptr || Size() != kEncodedSize) {
        out.Assign(nullptr, 0);
        return false;
    }
    return out.Assign(encoded + offset, length);
}

bool YSSStreamKeyMessageC::FirstHalf(BinaryBufferC& out) const { return Part(out, 0, kEncodedSize / 2); }

bool YSSStreamKeyMessageC::SecondHalf(BinaryBufferC& out) const { return Part(out, kEncodedSize / 2, kEncodedSize / 2); }

bool YSSStreamKeyMessageC::Whole(BinaryBufferC& out) const { return Part(out, 0, kEncodedSize); }
