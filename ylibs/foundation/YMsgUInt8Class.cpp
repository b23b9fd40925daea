/*
 * One-byte integer field, copied as it is because a single byte has no byte order.
 */
#include "foundation/YMsgUInt8Class.h"

bool YMsgUInt8Class::Decode(const void* buf, int len) {
    const unsigned char* p = Bytes(buf, &len);
    if (len < 1) return Fail(1);
    value_ = p[0];
    return Succeed();
}

bool YMsgUInt8Class::Encode(unsigned char* out) const {
    out[0] = value_;
    return true;
}
