#pragma once

#include "foundation/BinaryBufferC.h"
#include "foundation/StringC.h"
#include "foundation/YMsgClass.h"

class YMsgArrayClass;

// Wire code 2: a self-describing value. A 16-bit total length in network
// order (header included), the inner value's wire code, a flag byte, then the
// inner value's encoding.
class YMsgDynValueC : public YMsgClass {
public:
    static constexpr unsigned kHeaderSize = 4;

    YMsgDynValueC() = default;
    YMsgDynValueC(const YMsgDynValueC& other) = default;
    YMsgDynValueC& operator=(const YMsgDynValueC& other) = default;

    // False when the value does not encode or would not fit a 16-bit total.
    bool SetValue(const YMsgClass& value, unsigned char flag);
    // Decodes the stored value into value; false when its wire code differs.
    bool GetValue(YMsgClass& value) const;
    // The bytes of a stored array of array's wire code, left in this value
    // (valid until it changes); false when the code differs or they do not decode.
    bool ViewArray(const YMsgArrayClass& array, const unsigned char** p, unsigned* n) const;
    // Stores the value as a code-11 integer.
    bool SetInteger(unsigned value, unsigned char flag);
    // A stored integer of codes 10 to 14; 0 for anything else.
    unsigned GetInteger() const;
    // A stored string of codes 7 to 9; "" for anything else.
    StringC GetString() const;
    // The bytes of a stored array of codes 4 to 6; empty for anything else.
    BinaryBufferC ToBuffer() const;

    // Wire code of the stored value, 0 when none is held.
    int ValueType() const { return HasValue() ? bytes_.Data()[2] : 0; }
    unsigned char Flag() const { return HasValue() ? bytes_.Data()[3] : 0; }

    // A total below the header's 4 bytes is undecodable (status -1).
    bool Decode(const void* buf, int len) override;
    uint64_t WideSize() const override { return bytes_.Length(); }
    int Type() const override { return 2; }

protected:
    bool Encode(unsigned char* out) const override;

private:
    bool HasValue() const { return bytes_.Length() >= kHeaderSize; }
    bool Store(const unsigned char* header, const unsigned char* inner, unsigned length);
    template <class V>
    bool DecodeAs(V& value) const;
    template <class V>
    auto Decoded() const;
    template <class V>
    BinaryBufferC DecodedBytes() const;

    BinaryBufferC bytes_;  // header and inner value
};
