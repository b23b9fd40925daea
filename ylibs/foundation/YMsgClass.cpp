/*
 * Shared half of the fields: Message asks Size for the length, gets a buffer from AllocMessage and
 * lets the subclass's Encode fill it, and ToString prints that result. The byte-order and input
 * helpers serve the subclasses' Encode and Decode. The buffer is kept between calls, so a later
 * Message call may overwrite or replace the bytes an earlier one returned.
 */
#include "foundation/YMsgClass.h"

#include <cstdio>
#include <cstring>
#include <new>

YMsgClass::YMsgClass(int byteOrder) : byteOrder_(byteOrder) {}

YMsgClass::YMsgClass(const YMsgClass& other) : byteOrder_(other.byteOrder_), status_(other.status_) {}

YMsgClass& YMsgClass::operator=(const YMsgClass& other) {
    byteOrder_ = other.byteOrder_;
    status_ = other.status_;
    return *this;
}

YMsgClass::~YMsgClass() = default;

uint16_t YMsgClass::Size() const {
    uint64_t size = WideSize();
    return size <= kMaxSize ? static_cast<uint16_t>(size) : 0;
}

unsigned char* YMsgClass::AllocMessage(uint64_t size) const {
    if (bufferSize_ < size) {
        buffer_.reset(new (std::nothrow) unsigned char[size]);
        // A failed allocation leaves no buffer, so the recorded size must drop to 0 for the next
        // call to try again.
        bufferSize_ = buffer_ ? size : 0;
    }
    return buffer_.get();
}

const unsigned char* YMsgClass::Message() const {
    uint64_t size = Size();
    if (size == 0) return nullptr;
    unsigned char* out = AllocMessage(size);
    return (out != nullptr && Encode(out)) ? out : nullptr;
}

StringC& YMsgClass::ToString(StringC& out) const {
    const unsigned char* bytes = Message();
    unsigned size = bytes ? Size() : 0;
    if (size == 0) return out = "";
    // Each byte takes two digits and a blank, and the last has the NUL in the blank's place: 2
    // bytes fill exactly 6 chars, as in "0a ff".
    std::unique_ptr<char[]> text(new (std::nothrow) char[3 * size]);
    if (!text) return out;
    for (unsigned i = 0; i < size; ++i) snprintf(&text[3 * i], 4, i + 1 < size ? "%02x " : "%02x", bytes[i]);
    return out = text.get();
}

void YMsgClass::PutU16(unsigned char* p, uint16_t value) const {
    if (byteOrder_ != 0 && byteOrder_ != 1) value = 0;
    // For 0x1234, order 0 writes 12 34 and order 1 writes 34 12.
    int high = byteOrder_ == 1 ? 1 : 0;
    p[high] = static_cast<unsigned char>(value >> 8);
    p[1 - high] = static_cast<unsigned char>(value);
}

void YMsgClass::PutU32(unsigned char* p, uint32_t value) const {
    if (byteOrder_ != 0 && byteOrder_ != 1) value = 0;
    for (int i = 0; i < 4; ++i) {
        int shift = byteOrder_ == 1 ? 8 * i : 8 * (3 - i);
        p[i] = static_cast<unsigned char>(value >> shift);
    }
}

uint16_t YMsgClass::GetU16(const unsigned char* p) const {
    if (byteOrder_ == 0) return static_cast<uint16_t>(p[0] << 8 | p[1]);
    if (byteOrder_ == 1) return static_cast<uint16_t>(p[1] << 8 | p[0]);
    return 0;
}

uint32_t YMsgClass::GetU32(const unsigned char* p) const {
    if (byteOrder_ != 0 && byteOrder_ != 1) return 0;
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = value << 8 | p[byteOrder_ == 1 ? 3 - i : i];
    return value;
}

const unsigned char* YMsgClass::Bytes(const void* buf, int* len) {
    static const unsigned char kNone[1] = {0};
    // A null buffer gets length 0, so the callers' length checks treat it as short input and they
    // need no null check.
    if (buf != nullptr) return static_cast<const unsigned char*>(buf);
    *len = 0;
    return kNone;
}

bool YMsgClass::AssignText(StringC& text, const unsigned char* p, unsigned n) {
    const void* nul = memchr(p, 0, n);
    if (nul != nullptr) n = static_cast<unsigned>(static_cast<const unsigned char*>(nul) - p);
    char local[256];  // a short text needs no block of its own on the way
    // The terminator needs one more char, so 255 characters still fit local and 256 take a block.
    std::unique_ptr<char[]> block(n < sizeof local ? nullptr : new (std::nothrow) char[n + 1]);
    char* copy = n < sizeof local ? local : block.get();
    if (copy == nullptr) return false;
    memcpy(copy, p, n);
    copy[n] = '\0';
    text = copy;
    return true;
}
