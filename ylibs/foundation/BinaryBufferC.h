#pragma once

#include <cstdint>

#include "foundation/StringC.h"

// An owned copy of a byte string.
class BinaryBufferC {
public:
    BinaryBufferC() = default;
    // A null p gives len zero bytes for the caller to fill.
    BinaryBufferC(const void* p, unsigned len);
    BinaryBufferC(const BinaryBufferC& other);
    BinaryBufferC(BinaryBufferC&& other) noexcept;
    ~BinaryBufferC();

    // False when the bytes could not be allocated; the buffer is then empty.
    // A block large enough is reused; p may point into it.
    bool Assign(const void* p, unsigned len);
    BinaryBufferC& operator=(const BinaryBufferC& other);
    BinaryBufferC& operator=(BinaryBufferC&& other) noexcept;
    bool operator==(const BinaryBufferC& other) const;

    // Null when the buffer is empty.
    const unsigned char* Data() const { return data_; }
    unsigned char* Data() { return data_; }
    unsigned Length() const { return length_; }
    // The bytes the buffer can hold without a new block.
    unsigned Capacity() const { return capacity_; }
    // "%.2X" per byte, no separators.
    StringC ToHex() const;
    // Two hexadecimal digits of either case per byte. False, and out unchanged,
    // for an odd length or any other character; an empty or null text gives an
    // empty buffer.
    static bool FromHex(BinaryBufferC& out, const char* text);

private:
    unsigned char* data_ = nullptr;
    uint32_t length_ = 0;
    uint32_t capacity_ = 0;  // the size of data_'s block
};
