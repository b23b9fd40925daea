/*
 * Carries a byte field behind a 16-bit length. View parses an encoding without copying, Decode
 * copies what View finds into data_, and Encode writes the same layout back. SetEncoding nests
 * another message by letting it encode straight into data_.
 */
#include "foundation/YMsgArrayClass.h"

#include <cstring>

#include "foundation/Trace.h"

YMsgArrayClass::YMsgArrayClass(int byteOrder, int size)
    : YMsgClass(byteOrder), data_(nullptr, size > 0 ? static_cast<unsigned>(size) : 0) {}

bool YMsgArrayClass::SetData(const void* p, unsigned len) {
    if (p == nullptr && len > 0) return false;
    return data_.Assign(p, len);
}

bool YMsgArrayClass::SetEncoding(const YMsgClass& value) {
    const uint64_t size = value.WideSize();
    // The order matters: the size is checked before it is narrowed, and the buffer is sized before
    // value writes into it.
    if (size <= kMaxSize && data_.Assign(nullptr, static_cast<unsigned>(size)) &&
        (size == 0 || value.EncodeInto(data_.Data())))
        return true;
    data_.Assign(nullptr, 0);
    return false;
}

void YMsgArrayClass::GetData(const unsigned char** p, unsigned* len) const {
    if (p != nullptr) *p = data_.Data();
    if (len != nullptr) *len = data_.Length();
}

bool YMsgArrayClass::View(const void* buf, int len, const unsigned char** p, unsigned* n) const {
    if (buf == nullptr || len < 2) return false;
    const auto* bytes = static_cast<const unsigned char*>(buf);
    const unsigned length = GetU16(bytes);
    // len is at least 2 here, so the subtraction cannot wrap.
    if (static_cast<unsigned>(len) - 2 < length) return false;
    *p = bytes + 2;
    *n = length;
    return true;
}

bool YMsgArrayClass::Decode(const void* buf, int len) {
    const unsigned char* p = Bytes(buf, &len);
    const unsigned char* data = nullptr;
    unsigned length = 0;
    // One byte held gives 2 - 1 = 1 missing; length 5 in 6 bytes gives 5 - 6 + 2 = 1. Such counts
    // are positive, so -1 marks the failed copy below.
    if (!View(p, len, &data, &length)) return Fail(len < 2 ? 2 - len : GetU16(p) - len + 2);  // bytes missing
    return data_.Assign(data, length) ? Succeed() : Fail(-1);
}

const unsigned char* YMsgArrayClass::Message() const {
    const unsigned char* message = YMsgClass::Message();
    YMsgTrace(5, message ? "YMsgArrayClass::Message buffer allocated\n" : "YMsgArrayClass::Message buffer not allocated\n");
    return message;
}

bool YMsgArrayClass::Encode(unsigned char* out) const {
    // out must have room for WideSize() bytes.
    PutU16(out, static_cast<uint16_t>(data_.Length()));
    if (data_.Length() > 0) memcpy(out + 2, data_.Data(), data_.Length());
    return true;
}

BinaryBufferC ArrayBytes(const YMsgArrayClass& array) {
    const unsigned char* data = nullptr;
    unsigned length = 0;
    array.GetData(&data, &length);
    return BinaryBufferC(length > 0 ? data : nullptr, length);
}
