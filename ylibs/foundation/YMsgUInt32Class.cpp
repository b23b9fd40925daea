/*
 * Four-byte integer field; 3 bytes of input report 1 missing and leave the old value in place.
 */
#include "foundation/YMsgUInt32Class.h"

bool YMsgUInt32Class::Decode(const void* buf, int len) {
    const unsigned char* p = Bytes(buf, &len);
    if (len < 4) return Fail(4 - len);
    value_ = GetU32(p);
    return Succeed();
}

bool YMsgUInt32Class::Encode(unsigned char* out) const {
    PutU32(out, value_);
    return true;
}
