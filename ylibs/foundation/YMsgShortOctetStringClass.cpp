/*
 * Byte-string field behind a one-byte length. SetData does not limit the length, so it is Encode
 * that refuses what one byte cannot state; Decode reads the length byte and then copies that many
 * bytes.
 */
#include "foundation/YMsgShortOctetStringClass.h"

#include <cstring>

#include "foundation/Trace.h"

bool YMsgShortOctetStringClass::SetData(const void* p, unsigned len) {
    if (p == nullptr && len > 0) return false;
    return data_.Assign(p, len);
}

void YMsgShortOctetStringClass::GetData(const unsigned char** p, unsigned* len) const {
    if (p != nullptr) *p = data_.Data();
    if (len != nullptr) *len = data_.Length();
}

bool YMsgShortOctetStringClass::Decode(const void* buf, int len) {
    const unsigned char* p = Bytes(buf, &len);
    if (len < 1) {
        YMsgDecodeTrace("Decode 1\n");
        return Fail(1);
    }
    int length = p[0];
    if (len - 1 < length) {
        YMsgDecodeTrace("Decode 3\n");
        // Length byte 5 with 3 bytes in all gives 5 - 3 + 1 = 3 missing.
        return Fail(length - len + 1);
    }
    if (!data_.Assign(p + 1, length)) {
        YMsgDecodeTrace("Decode 2\n");
        return Fail(-1);
    }
    return Succeed();
}

bool YMsgShortOctetStringClass::Encode(unsigned char* out) const {
    // Without this check the cast would turn a length of 256 into 0.
    if (data_.Length() > kMaxLength) return false;
    out[0] = static_cast<unsigned char>(data_.Length());
    if (data_.Length() > 0) memcpy(out + 1, data_.Data(), data_.Length());
    return true;
}
