#include "foundation/YMsgStringClass.h"

#include <cstring>

// The characters are taken up to the first NUL among them.
bool YMsgStringClass::Decode(const void* buf, int len) {
    const unsigned char* p = Bytes(buf, &len);
    if (len < 2) return Fail(2 - len);
    int length = GetU16(p);
    if (len - 2 < length) return Fail(length - len + 2);
    return AssignText(text_, p + 2, length) ? Succeed() : Fail(-1);
}

bool YMsgStringClass::Encode(unsigned char* out) const {
    PutU16(out, static_cast<uint16_t>(text_.Length()));
    memcpy(out + 2, text_.CStr(), text_.Length());
    return true;
}
