/*
 * Holds one encoded value of another field type as a single block, the header followed by the
 * inner encoding. SetValue and SetInteger build the header and pass it to Store; Decode copies
 * such a block from received bytes without looking at the inner value. The getters pick a field
 * class by the stored wire code, and only then does DecodeAs decode the bytes behind the header.
 * Encode therefore just copies the block.
 */
#include "foundation/YMsgDynValueC.h"

#include <cstring>
#include <type_traits>
#include <utility>

#include "foundation/Trace.h"
#include "foundation/YMsgArrayClass.h"
#include "foundation/YMsgCStringClass.h"
#include "foundation/YMsgOctetStringClass.h"
#include "foundation/YMsgShortOctetStringClass.h"
#include "foundation/YMsgStringClass.h"
#include "foundation/YMsgStringLEClass.h"
#include "foundation/YMsgUInt16Class.h"
#include "foundation/YMsgUInt16LEClass.h"
#include "foundation/YMsgUInt32Class.h"
#include "foundation/YMsgUInt32LEClass.h"
#include "foundation/YMsgUInt8Class.h"

bool YMsgDynValueC::SetValue(const YMsgClass& value, unsigned char flag) {
    // Added in 64 bits, so the sum is compared before anything is cut to 16 bits; an inner
    // encoding may take up to 65535 - 4 = 65531 bytes.
    uint64_t total = kHeaderSize + value.WideSize();
    if (total > kMaxSize) return false;
    const unsigned char* encoded = value.Message();
    // Message also returns null for an encoding of no bytes, such as a structure without fields;
    // that is stored as a bare header.
    if (encoded == nullptr && total > kHeaderSize) return false;
    // The total counts the header: a code-13 integer 5 with flag 0 is stored as 00 06 0d 00 00 05.
    const unsigned char header[kHeaderSize] = {static_cast<unsigned char>(total >> 8),
                                               static_cast<unsigned char>(total),
                                               static_cast<unsigned char>(value.Type()), flag};
    return Store(header, encoded, static_cast<unsigned>(total - kHeaderSize));
}

// A code-11 integer: four bytes in network order.
bool YMsgDynValueC::SetInteger(unsigned value, unsigned char flag) {
    const unsigned char header[kHeaderSize] = {0, kHeaderSize + 4, 11, flag};
    unsigned char number[4];
    // Uses this object's own byte order, which is 0 from the default constructor and so matches
    // code 11.
    PutU32(number, value);
    return Store(header, number, sizeof number);
}

// The header and the inner encoding, in the value's own block when it is
// large enough; the value is unchanged when no larger block is to be had.
bool YMsgDynValueC::Store(const unsigned char* header, const unsigned char* inner, unsigned length) {
    const unsigned total = kHeaderSize + length;
    if (total > bytes_.Capacity()) {
        BinaryBufferC bytes(nullptr, total);
        if (bytes.Length() != total) return false;
        bytes_ = std::move(bytes);
    } else {
        bytes_.Assign(nullptr, total);
    }
    memcpy(bytes_.Data(), header, kHeaderSize);
    // inner may be null when length is 0, and memcpy must not be given a null pointer even for no
    // bytes.
    if (length > 0) memcpy(bytes_.Data() + kHeaderSize, inner, length);
    return true;
}

// Does not compare wire codes: callers must have matched V to ValueType() first, as GetValue and
// the switches below do.
template <class V>
bool YMsgDynValueC::DecodeAs(V& value) const {
    return HasValue() && value.Decode(bytes_.Data() + kHeaderSize, static_cast<int>(bytes_.Length() - kHeaderSize));
}

bool YMsgDynValueC::GetValue(YMsgClass& value) const {
    return HasValue() && value.Type() == ValueType() && DecodeAs(value);
}

bool YMsgDynValueC::ViewArray(const YMsgArrayClass& array, const unsigned char** p, unsigned* n) const {
    return HasValue() && array.Type() == ValueType() &&
           array.View(bytes_.Data() + kHeaderSize, static_cast<int>(bytes_.Length() - kHeaderSize), p, n);
}

// The stored value decoded as a V, or V's empty value.
template <class V>
auto YMsgDynValueC::Decoded() const {
    V value;
    // For text, Get returns a reference into value; decay_t makes result an object of its own that
    // outlives it.
    std::decay_t<decltype(value.Get())> result{};
    if (DecodeAs(value)) result = value.Get();
    return result;
}

template <class V>
BinaryBufferC YMsgDynValueC::DecodedBytes() const {
    V value;
    const unsigned char* data = nullptr;
    unsigned length = 0;
    // When decoding fails, data and length keep null and 0, so the result is built from no bytes.
    if (DecodeAs(value)) value.GetData(&data, &length);
    return BinaryBufferC(data, length);
}

unsigned YMsgDynValueC::GetInteger() const {
    // Each case number must equal what the class beside it returns from Type(); the same holds for
    // the switches in GetString and ToBuffer.
    switch (ValueType()) {
    case 10: return Decoded<YMsgUInt32LEClass>();
    case 11: return Decoded<YMsgUInt32Class>();
    case 12: return Decoded<YMsgUInt16LEClass>();
    case 13: return Decoded<YMsgUInt16Class>();
    case 14: return Decoded<YMsgUInt8Class>();
    default: return 0;
    }
}

StringC YMsgDynValueC::GetString() const {
    switch (ValueType()) {
    case 7: return Decoded<YMsgCStringClass>();
    case 8: return Decoded<YMsgStringLEClass>();
    case 9: return Decoded<YMsgStringClass>();
    default: return StringC();
    }
}

BinaryBufferC YMsgDynValueC::ToBuffer() const {
    switch (ValueType()) {
    case 4: return DecodedBytes<YMsgOctetStringClass>();
    case 5: return DecodedBytes<YMsgShortOctetStringClass>();
    case 6: return DecodedBytes<YMsgArrayClass>();
    default:
        YMsgTrace(0, "ERROR in  YMsgDynValueC::ToBuffer\n");
        return BinaryBufferC();
    }
}

bool YMsgDynValueC::Decode(const void* buf, int len) {
    const unsigned char* p = Bytes(buf, &len);
    if (len < static_cast<int>(kHeaderSize)) return Fail(static_cast<int>(kHeaderSize) - len);
    int total = p[0] << 8 | p[1];
    if (total < static_cast<int>(kHeaderSize)) return Fail(-1);
    // Bytes after total are left for the next field: a total of 6 takes 6 of 10 received bytes,
    // while 4 received bytes report 2 missing.
    if (len < total) return Fail(total - len);
    return bytes_.Assign(p, total) ? Succeed() : Fail(-1);
}

bool YMsgDynValueC::Encode(unsigned char* out) const {
    memcpy(out, bytes_.Data(), bytes_.Length());
    return true;
}
