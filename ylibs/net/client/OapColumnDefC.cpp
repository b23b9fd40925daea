/*
 * Reads and writes a column definition as six bytes in network order.
 */
#include "net/client/OapColumnDefC.h"

bool OapColumnDefC::Decode(const void* buf, int len) {
    const unsigned char* p = Bytes(buf, &len);
    // Fail gets the number of missing bytes, so 4 bytes give 2; a negative length gives -1.
    if (len < static_cast<int>(kSize)) return Fail(len < 0 ? -1 : static_cast<int>(kSize) - len);
    type_ = GetU16(p);
    size_ = GetU32(p + 2);
    return Succeed();
}

bool OapColumnDefC::Encode(unsigned char* out) const {
    PutU16(out, type_);
    PutU32(out + 2, size_);
    return true;
}
