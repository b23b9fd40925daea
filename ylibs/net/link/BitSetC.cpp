/*
 * Stores flags in a zeroed byte array, bit b at position b % 8 of byte b / 8; setting, clearing
 * and testing check the index against bits_ first.
 */
#include "net/link/BitSetC.h"

BitSetC::BitSetC(uint32_t bits) : bits_(bits), byteCount_(bits / 8 + 1), bytes_(new uint8_t[byteCount_]()) {}

BitSetC::~BitSetC() { delete[] bytes_; }

void BitSetC::Set(uint32_t bit) {
    if (bit < bits_) bytes_[bit / 8] |= static_cast<uint8_t>(1u << (bit % 8));
}

void BitSetC::Clear(uint32_t bit) {
    if (bit < bits_) bytes_[bit / 8] &= static_cast<uint8_t>(~(1u << (bit % 8)));
}

bool BitSetC::Test(uint32_t bit) const { return bit < bits_ && (bytes_[bit / 8] & (1u << (bit % 8))) != 0; }

uint32_t BitSetC::FindFirstClear(uint32_t start) const {
    const uint32_t end = byteCount_ * 8;
    if (start >= end) return start;
    // Test calls bits from bits_ on clear, so a full set of 8 bits, searched from 0, gives 8.
    for (uint32_t bit = start; bit < end; ++bit)
        if (!Test(bit)) return bit;
    return end;
}
