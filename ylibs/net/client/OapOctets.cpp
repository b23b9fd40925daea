/*
 * Decodes a field whose encoding is carried inside another field's bytes, and insists that it uses
 * them up.
 */
#include "net/client/OapOctets.h"

bool DecodeCarried(const YMsgArrayClass& octets, YMsgClass& value) {
    const unsigned char* bytes = nullptr;
    unsigned length = 0;
    octets.GetData(&bytes, &length);
    return DecodeWhole(bytes, length, value);
}

bool DecodeWhole(const unsigned char* bytes, unsigned length, YMsgClass& value) {
    // Comparing sizes rejects trailing bytes: a 6-byte value in 8 carried bytes fails, though
    // value has already been overwritten.
    return value.Decode(bytes, static_cast<int>(length)) && value.WideSize() == length;
}
