#include "foundation/HashTableC.h"

namespace {

inline void Mix(uint32_t& a, uint32_t& b, uint32_t& c) {
    a -= b; a -= c; a ^= (c >> 13);
    b -= c; b -= a; b ^= (a << 8);
    c -= a; c -= b; c ^= (b >> 13);
    a -= b; a -= c; a ^= (c >> 12);
    b -= c; b -= a; b ^= (a << 16);
    c -= a; c -= b; c ^= (b >> 5);
    a -= b; a -= c; a ^= (c >> 3);
    b -= c; b -= a; b ^= (a << 10);
    c -= a; c -= b; c ^= (b >> 15);
}

// Up to four bytes as a little-endian word.
inline uint32_t Word(const unsigned char* k, unsigned n) {
    uint32_t w = 0;
    for (unsigned i = 0; i < n && i < 4; ++i) w |= static_cast<uint32_t>(k[i]) << (8 * i);
    return w;
}

}  // namespace

uint32_t Lookup2Hash(const void* key, unsigned len, uint32_t initval) {
    const auto* k = static_cast<const unsigned char*>(key);
    uint32_t a = 0x9e3779b9;
    uint32_t b = 0x9e3779b9;
    uint32_t c = initval;
    unsigned left = len;
    for (; left >= 12; left -= 12, k += 12) {
        a += Word(k, 4);
        b += Word(k + 4, 4);
        c += Word(k + 8, 4);
        Mix(a, b, c);
    }
    // The low byte of c is taken by the length; the tail fills a, b, then c's upper bytes.
    c += len;
    if (left > 0) a += Word(k, left);
    if (left > 4) b += Word(k + 4, left - 4);
    if (left > 8) c += Word(k + 8, left - 8) << 8;
    Mix(a, b, c);
    return c;
}
