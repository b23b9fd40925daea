/*
 * Turns outside bytes into a StringC by one decision over the whole input: valid UTF-8 is kept,
 * anything else is converted byte by byte. A single bad byte therefore switches the entire text,
 * and the head variant makes the same check before it cuts, so both read the data alike.
 */
#include "foundation/TextDecoding.h"

#include <algorithm>

namespace {

// Length of the valid UTF-8 sequence at p, 0 when it is not one.
int Utf8Sequence(const unsigned char* p, const unsigned char* end) {
    int n;
    // Rejects stray continuation bytes and 0xC0 and 0xC1, which could only start overlong forms.
    if (*p < 0xC2) return 0;
    if (*p < 0xE0) n = 2;
    else if (*p < 0xF0) n = 3;
    else if (*p < 0xF5) n = 4;
    else return 0;
    // Must precede the reads of p[i]; a sequence cut off at the end counts as invalid.
    if (end - p < n) return 0;
    for (int i = 1; i < n; ++i)
        if ((p[i] & 0xC0) != 0x80) return 0;
    // Overlong three-byte forms after 0xE0, surrogates after 0xED.
    if (n == 3 && ((*p == 0xE0 && p[1] < 0xA0) || (*p == 0xED && p[1] >= 0xA0))) return 0;
    // Overlong four-byte forms after 0xF0, values above U+10FFFF after 0xF4.
    if (n == 4 && ((*p == 0xF0 && p[1] < 0x90) || (*p == 0xF4 && p[1] >= 0x90))) return 0;
    return n;
}

}  // namespace

bool IsValidUtf8(const char* text, int length) {
    auto* p = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* end = p + length;
    while (p < end) {
        if (*p < 0x80) {
            ++p;
            continue;
        }
        int n = Utf8Sequence(p, end);
        if (n == 0) return false;
        p += n;
    }
    return true;
}

std::string Latin1ToUtf8(const char* text, int length) {
    std::string out;
    out.reserve(static_cast<size_t>(length) * 2);
    for (int i = 0; i < length; ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // 0xE9 becomes 0xC3 0xA9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

StringC TextFromBytes(const char* data, int length) {
    if (data == nullptr || length <= 0) return StringC();
    if (IsValidUtf8(data, length)) return StringC(std::string(data, static_cast<size_t>(length)).c_str());
    return StringC(Latin1ToUtf8(data, length).c_str());
}

StringC TextHeadFromBytes(const char* data, int length, int chars) {
    if (data == nullptr || length <= 0) return StringC();
    if (IsValidUtf8(data, length)) return StringC(data, 0, TextCharOffset(data, length, chars));
    // Here one byte is one character.
    return StringC(Latin1ToUtf8(data, std::min(length, chars)).c_str());
}
