/*
 * Text field behind a 16-bit length, which is kept apart from the text so that re-encoding gives
 * the received size.
 */
#include "foundation/YMsgStringClass.h"

#include <cstring>

// The characters are taken up to the first NUL among them.
bool YMsgStringClass::Decode(const void* buf, int len) {
    const unsigned char* p = Bytes(buf, &len);
    if (len < 2) return Fail(2 - len);
    int length = GetU16(p);
    if (len - 2 < length) return Fail(length - len + 2);
    if (!AssignText(text_, p + 2, length)) return Fail(-1);
    length_ = length;
    return Succeed();
}

bool YMsgStringClass::Encode(unsigned char* out) const {
    PutU16(out, static_cast<uint16_t>(length_));
    // Zeros fill what text_ lacks: length 3 with text "a" writes 'a' 0 0.
    memset(out + 2, 0, length_);
    memcpy(out + 2, text_.CStr(), text_.Length());
    return true;
}
