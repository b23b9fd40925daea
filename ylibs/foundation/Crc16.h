#pragma once

// CRC-16 over x^16 + x^12 + x^5 + 1, message bits shifted in at the low end:
// start 0, no reflection, no final XOR, no augmentation ("123456789" gives 0xBEEF).
unsigned Crc16Step(unsigned crc, unsigned char byte);
void Crc16(const unsigned char* buf, unsigned len, unsigned short* out);
