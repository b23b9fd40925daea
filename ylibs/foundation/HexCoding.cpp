#include "foundation/HexCoding.h"

namespace {

// Value of an ASCII hex digit, -1 for anything else (bytes with the top bit included).
int DigitValue(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

void HexEncode(char* out, const unsigned char* in, int len) {
    static const char kDigits[] = "0123456789abcdef";
    if (out == nullptr) return;
    for (int i = 0; in != nullptr && i < len; ++i) {
        *out++ = kDigits[in[i] >> 4];
        *out++ = kDigits[in[i] & 0x0F];
    }
    *out = '\0';
}

bool HexDecode(unsigned char* out, int outSize, const char* in, int inLen) {
    if (out == nullptr || outSize <= 0 || inLen < 0 || (in == nullptr && inLen > 0)) return false;
    int used = 0;
    int high = -1;
    for (int i = 0; i < inLen; ++i) {
        int value = DigitValue(static_cast<unsigned char>(in[i]));
        if (value < 0) {
            if (used < outSize) out[used] = 0;
            return false;
        }
        if (high < 0) {
            high = value;
            continue;
        }
        if (used >= outSize) return false;
        out[used++] = static_cast<unsigned char>(high << 4 | value);
        high = -1;
    }
    if (used >= outSize) return false;
    out[used] = 0;
    return true;
}
