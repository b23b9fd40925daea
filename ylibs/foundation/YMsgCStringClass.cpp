/*
 * Converts text to and from NUL-terminated bytes; input without a NUL reports one missing byte, as
 * the real shortfall is unknown.
 */
#include "foundation/YMsgCStringClass.h"

#include <cstring>

bool YMsgCStringClass::Decode(const void* buf, int len) {
    const unsigned char* p = Bytes(buf, &len);
    if (len < 1 || memchr(p, 0, len) == nullptr) return Fail(1);
    return AssignText(text_, p, len) ? Succeed() : Fail(-1);
}

bool YMsgCStringClass::Encode(unsigned char* out) const {
    memcpy(out, text_.CStr(), text_.Length() + 1);
    return true;
}
