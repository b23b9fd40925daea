/*
 * A raw byte block whose size is fixed at construction; SetData and Decode overwrite its contents,
 * and Encode copies it out unchanged.
 */
#include "foundation/YMsgBufferClass.h"

#include <cstring>

#include "foundation/Trace.h"

YMsgBufferClass::YMsgBufferClass(int size) : block_(nullptr, size > 0 ? static_cast<unsigned>(size) : 0) {}

bool YMsgBufferClass::SetData(const void* p, unsigned len) {
    unsigned size = block_.Length();
    // Cleared before the checks, so a refused call leaves zeros, not the old bytes. Three bytes
    // set in a block of 5 are followed by two zeros.
    if (size > 0) memset(block_.Data(), 0, size);
    if (len > size || (p == nullptr && len > 0)) return false;
    if (len > 0) memcpy(block_.Data(), p, len);
    return true;
}

void YMsgBufferClass::GetData(const unsigned char** p, unsigned* len) const {
    if (p != nullptr) *p = block_.Data();
    if (len != nullptr) *len = block_.Length();
}

StringC YMsgBufferClass::GetString() const {
    // Only trailing zeros go: 41 00 42 00 00 yields three bytes, inner zero included.
    unsigned end = block_.Length();
    while (end > 0 && block_.Data()[end - 1] == 0) --end;
    StringC text;
    if (end > 0) AssignText(text, block_.Data(), end);
    return text;
}

bool YMsgBufferClass::Decode(const void* buf, int len) {
    const unsigned char* p = Bytes(buf, &len);
    int size = static_cast<int>(block_.Length());
    // A block of 8 given 5 bytes reports 3 missing; bytes beyond the size are not copied.
    if (len < size) return Fail(size - len);
    if (size > 0) memcpy(block_.Data(), p, size);
    return Succeed();
}

const unsigned char* YMsgBufferClass::Message() const {
    const unsigned char* message = YMsgClass::Message();
    if (message == nullptr) YMsgTrace(5, "YMsgBufferClass::Message buffer not allocated\n");
    return message;
}

bool YMsgBufferClass::Encode(unsigned char* out) const {
    if (block_.Length() > 0) memcpy(out, block_.Data(), block_.Length());
    return true;
}
