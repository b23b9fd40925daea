/*
 * Two-byte integer field; GetU16 and PutU16 apply the byte order, so one implementation serves
 * both orders.
 */
#include "foundation/YMsgUInt16Class.h"

bool YMsgUInt16Class::Decode(const void* buf, int len) {
    const unsigned char* p = Bytes(buf, &len);
    if (len < 2) return Fail(2 - len);
    value_ = GetU16(p);
    return Succeed();
}

bool YMsgUInt16Class::Encode(unsigned char* out) const {
    PutU16(out, value_);
    return true;
}
