/*
 * Turns bytes into unpadded base64 text with the URL alphabet and back. Both directions shift
 * their input into a bit buffer from the right and take finished groups from its upper end.
 */
#include "storage/Base64Url.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

int SextetOf(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '-') return 62;
    if (c == '_') return 63;
    return -1;
}

}  // namespace

std::string Base64Url::encode(std::string_view bytes) {
    std::string text;
    text.reserve((bytes.size() * 4 + 2) / 3);
    unsigned bits = 0;
    int held = 0;
    for (unsigned char byte : bytes) {
        bits = (bits << 8) | byte;
        held += 8;
        while (held >= 6) {
            held -= 6;
            text += kAlphabet[(bits >> held) & 0x3f];
        }
    }
    // The last bits are filled up with zeros on the right: the byte FF gives "_" and leaves 11,
    // which becomes 110000, or "w".
    if (held > 0) text += kAlphabet[(bits << (6 - held)) & 0x3f];
    return text;
}

bool Base64Url::decode(std::string_view text, std::string& bytes) {
    // One character left over carries fewer than 8 bits: no byte ends there.
    if (text.size() % 4 == 1) return false;
    bytes.clear();
    unsigned bits = 0;
    int held = 0;
    for (char c : text) {
        const int sextet = SextetOf(c);
        // Padding and blanks are refused too; bytes then keeps what was decoded so far.
        if (sextet < 0) return false;
        bits = (bits << 6) | static_cast<unsigned>(sextet);
        held += 6;
        if (held >= 8) {
            held -= 8;
            bytes += static_cast<char>((bits >> held) & 0xff);
        }
    }
    return true;
}
