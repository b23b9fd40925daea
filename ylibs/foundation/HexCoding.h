#pragma once

// Value of a hexadecimal digit of either case ('0'-'9' 0-9, 'A'-'F' and 'a'-'f'
// 10-15), -1 for every other byte value.
int HexDigitValue(unsigned char c);

// Two lower-case digits per byte, high nibble first, then a NUL: out needs 2 * len + 1 bytes.
void HexEncode(char* out, const unsigned char* in, int len);

// Hex text of either case to bytes, followed by a 0 byte; a trailing odd digit
// is dropped. False when the room (outSize bytes, terminator included) runs
// out, or at the first byte that is not an ASCII hex digit (a 0 byte is then
// written at that point when room is left).
bool HexDecode(unsigned char* out, int outSize, const char* in, int inLen);
