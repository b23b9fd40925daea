/*
 * Computes a 16-bit remainder of a buffer, one byte at a time; a null or empty buffer gives 0.
 */
#include "foundation/Crc16.h"

unsigned Crc16Step(unsigned crc, unsigned char byte) {
    unsigned data = byte;
    for (int i = 0; i < 8; ++i) {
        unsigned bit = (data >> 7) & 1u;
        data <<= 1;
        bool top = (crc & 0x8000u) != 0;
        crc = (crc << 1) + bit;
        if (top) crc ^= 0x1021u;
    }
    // Bits shifted above bit 15 are never tested, so masking once is enough.
    return crc & 0xFFFFu;
}

void Crc16(const unsigned char* buf, unsigned len, unsigned short* out) {
    if (out == nullptr) return;
    unsigned crc = 0;
    for (unsigned i = 0; buf != nullptr && i < len; ++i) crc = Crc16Step(crc, buf[i]);
    *out = static_cast<unsigned short>(crc);
}
