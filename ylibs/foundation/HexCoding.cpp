/*
 * Converts bytes to hex text and back. Decoding looks up each character in a 256-entry table,
 * holds the first digit of a pair until the second arrives, and needs one byte of room for the
 * closing 0.
 */
#include "foundation/HexCoding.h"

#include <array>

namespace {

// Built at compile time, so there is nothing to fill at start-up.
constexpr std::array<signed char, 256> kDigitValues = [] {
    std::array<signed char, 256> values{};
    for (int c = 0; c < 256; ++c) {
        if (c >= '0' && c <= '9') values[c] = static_cast<signed char>(c - '0');
        else if (c >= 'a' && c <= 'f') values[c] = static_cast<signed char>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') values[c] = static_cast<signed char>(c - 'A' + 10);
        else values[c] = -1;
    }
    return values;
}();

}  // namespace

int HexDigitValue(unsigned char c) { return kDigitValues[c]; }

void HexEncode(char* out, const unsigned char* in, int len) {
    static const char kDigits[] = "0123456789abcdef";
    if (out == nullptr) return;
    // A null in, or a len of 0 or less, writes just the NUL.
    for (int i = 0; in != nullptr && i < len; ++i) {
        *out++ = kDigits[in[i] >> 4];
        *out++ = kDigits[in[i] & 0x0F];
    }
    *out = '\0';
}

bool HexDecode(unsigned char* out, int outSize, const char* in, int inLen) {
    if (out == nullptr || outSize <= 0 || inLen < 0 || (in == nullptr && inLen > 0)) return false;
    int used = 0;
    // -1 means that no digit is waiting for its partner.
    int high = -1;
    for (int i = 0; i < inLen; ++i) {
        int value = HexDigitValue(static_cast<unsigned char>(in[i]));
        if (value < 0) {
            if (used < outSize) out[used] = 0;
            return false;
        }
        if (high < 0) {
            high = value;
            continue;
        }
        if (used >= outSize) return false;
        // For "4a" this is 4 << 4 | 10 = 74.
        out[used++] = static_cast<unsigned char>(high << 4 | value);
        high = -1;
    }
    // With outSize 2, "4a4b" fills both bytes and fails here, leaving no terminator.
    if (used >= outSize) return false;
    out[used] = 0;
    return true;
}
