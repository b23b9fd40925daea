/*
 * Reads and writes a name directly followed by its value, with no separator or offset between
 * them.
 */
#include "net/client/YMsgNamedValueC.h"

#include <cstring>

bool YMsgNamedValueC::Decode(const void* buf, int len) {
    const unsigned char* p = Bytes(buf, &len);
    if (len < 0) return Fail(-1);  // the fields need a bound
    if (!name_.Decode(p, len)) return Fail(name_.Status());
    // The value begins where the name ends: a name taking 7 of 20 bytes leaves 13 for it.
    const int nameSize = static_cast<int>(name_.WideSize());
    if (!value_.Decode(p + nameSize, len - nameSize)) return Fail(value_.Status());
    return Succeed();
}

bool YMsgNamedValueC::Encode(unsigned char* out) const {
    const unsigned char* name = name_.Message();
    const unsigned char* value = value_.Message();
    // Checked before any copying, so a failure writes nothing.
    if (name == nullptr || value == nullptr) return false;
    memcpy(out, name, name_.Size());
    memcpy(out + name_.Size(), value, value_.Size());
    return true;
}
