/*
 * Owns a malloc block with a length and a capacity. Copies go through Assign, which reuses the
 * block when the new bytes fit, while moves hand the block over and leave the source empty. The
 * hex functions turn the bytes into text and back.
 */
#include "foundation/BinaryBufferC.h"

#include "foundation/HexCoding.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

BinaryBufferC::BinaryBufferC(const void* p, unsigned len) { Assign(p, len); }

BinaryBufferC::BinaryBufferC(const BinaryBufferC& other) { Assign(other.Data(), other.Length()); }

BinaryBufferC::BinaryBufferC(BinaryBufferC&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      length_(std::exchange(other.length_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

BinaryBufferC::~BinaryBufferC() { free(data_); }

// The new block is made before the old one goes, so p may point into this buffer.
bool BinaryBufferC::Assign(const void* p, unsigned len) {
    if (len > 0 && len <= capacity_) {
        if (p != nullptr) {
            // Source and target may overlap here, which memcpy does not allow.
            memmove(data_, p, len);
        } else {
            memset(data_, 0, len);
        }
        length_ = len;
        return true;
    }
    unsigned char* block = nullptr;
    if (len > 0) {
        block = static_cast<unsigned char*>(p != nullptr ? malloc(len) : calloc(len, 1));
        if (block != nullptr && p != nullptr) memcpy(block, p, len);
    }
    // Length 0 also comes here and gives the block back. After a failed allocation the old bytes
    // are gone as well.
    free(data_);
    data_ = block;
    length_ = (block != nullptr) ? len : 0;
    capacity_ = length_;
    return block != nullptr || len == 0;
}

BinaryBufferC& BinaryBufferC::operator=(const BinaryBufferC& other) {
    if (this != &other) Assign(other.Data(), other.Length());
    return *this;
}

BinaryBufferC& BinaryBufferC::operator=(BinaryBufferC&& other) noexcept {
    if (this != &other) {
        free(data_);
        data_ = std::exchange(other.data_, nullptr);
        length_ = std::exchange(other.length_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
}

bool BinaryBufferC::operator==(const BinaryBufferC& other) const {
    // Empty buffers may hold a null pointer, so memcmp is skipped for them.
    return Length() == other.Length() && (Length() == 0 || memcmp(Data(), other.Data(), Length()) == 0);
}

StringC BinaryBufferC::ToHex() const {
    std::string text(2 * static_cast<size_t>(length_) + 1, '\0');
    // Each call writes two digits and a NUL that the next pair overwrites. Bytes 0A and FF need 2
    // * 2 + 1 = 5 places, the last one for the final NUL.
    for (uint32_t i = 0; i < length_; ++i) snprintf(&text[2 * i], 3, "%.2X", data_[i]);
    return StringC(text.c_str());
}

bool BinaryBufferC::FromHex(BinaryBufferC& out, const char* text) {
    const size_t length = text ? strlen(text) : 0;
    if (length % 2 != 0 || length / 2 > UINT32_MAX) return false;
    // Decoding fills a local buffer, so a bad digit halfway leaves out as it was.
    BinaryBufferC bytes;
    if (!bytes.Assign(nullptr, static_cast<unsigned>(length / 2))) return false;
    for (size_t i = 0; i < length; i += 2) {
        const int high = HexDigitValue(static_cast<unsigned char>(text[i]));
        const int low = HexDigitValue(static_cast<unsigned char>(text[i + 1]));
        if (high < 0 || low < 0) return false;
        // For "1f" the digits are 1 and 15, giving 1 << 4 | 15 = 31.
        bytes.data_[i / 2] = static_cast<unsigned char>(high << 4 | low);
    }
    out = std::move(bytes);
    return true;
}
