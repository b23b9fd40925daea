#pragma once

#include <cstdint>

// Fixed-size bit set; n bits are kept in n / 8 + 1 bytes, all clear at start.
class BitSetC {
public:
    explicit BitSetC(uint32_t bits);
    ~BitSetC();
    BitSetC(const BitSetC&) = delete;
    BitSetC& operator=(const BitSetC&) = delete;

    // Bits beyond the set are ignored.
    void Set(uint32_t bit);
    void Clear(uint32_t bit);
    bool Test(uint32_t bit) const;
    // First clear bit at or after start; the byte count times 8 when all are
    // set; a start beyond the bytes comes back unchanged.
    uint32_t FindFirstClear(uint32_t start) const;

private:
    uint32_t bits_;
    uint32_t byteCount_;
    uint8_t* bytes_;
};
