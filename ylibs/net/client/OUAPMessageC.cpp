/*
 * Common base of the OUAP messages: it puts the type byte in front of the layout, checks it on
 * decoding and converts between octet fields and strings or buffers. Derived classes add their own
 * fields after the type field, in wire order.
 */
#include "net/client/OUAPMessageC.h"

#include <climits>
#include <string>

OUAPMessageC::OUAPMessageC(uint8_t type) : type_(type) {
    typeField_.Set(type);
    AddField(&typeField_);
}

bool OUAPMessageC::DecodeMessage(const uint8_t* data, uint32_t length) {
    if (data == nullptr || length == 0) return false;
    // Decode takes an int, so a larger length is capped rather than turned negative.
    const int len = length > INT_MAX ? INT_MAX : static_cast<int>(length);
    const bool decoded = Decode(data, len) && typeField_.Get() == type_;
    // Decoding overwrites the type field; restoring it, even after a mismatch, lets the object
    // still encode as its own type.
    typeField_.Set(type_);
    return decoded;
}

bool OUAPMessageC::PeekType(const uint8_t* data, uint32_t length, uint8_t* type) {
    if (data == nullptr || length == 0) return false;
    *type = data[0];
    return true;
}

bool OUAPMessageC::SetText(YMsgShortOctetStringClass& field, const void* data, uint32_t length) {
    // The bytes go to the field before the length is judged, so false does not mean that the field
    // kept its old value.
    return field.SetData(data, length) && length <= kMaxText;
}

bool OUAPMessageC::SetText(YMsgShortOctetStringClass& field, const StringC& text) {
    return SetText(field, text.CStr(), static_cast<uint32_t>(text.Length()));
}

StringC OUAPMessageC::Text(const YMsgShortOctetStringClass& field) {
    const unsigned char* p = nullptr;
    unsigned length = 0;
    field.GetData(&p, &length);
    if (p == nullptr || length == 0) return StringC();
    // The field's bytes need not end in a NUL, so this copy supplies one; the bytes "ab", NUL, "c"
    // then yield "ab".
    const std::string text(reinterpret_cast<const char*>(p), length);
    return StringC(text.c_str());
}

BinaryBufferC OUAPMessageC::Bytes(const YMsgShortOctetStringClass& field) {
    const unsigned char* p = nullptr;
    unsigned length = 0;
    field.GetData(&p, &length);
    return BinaryBufferC(p, p ? length : 0);
}
