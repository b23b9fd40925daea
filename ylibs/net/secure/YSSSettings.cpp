/*
 * Reads the channel's settings from environment variables and formats key fingerprints. The two
 * symmetric values fall back to built-in ones when their variable is not set, but a malformed
 * value is an error and is not replaced. The peer key has no fallback: it must come from a
 * readable file that parses as an RSA public key. Failures with a cause to report go through Fail,
 * which accepts a null error pointer.
 */
#include "net/secure/YSSSettings.h"

#include <openssl/evp.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "net/secure/RSAKeyC.h"

namespace {

// A peer key file is a few hundred bytes; anything this large is not one.
constexpr long kMaxKeyFile = 65536;

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Hex digits with an optional "0x", at most maxDigits of them.
bool ParseHex(const char* text, int minDigits, int maxDigits, uint32_t* out) {
    // The prefix does not count towards the digits, so "0x" alone has zero digits and fails the
    // minimum.
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text += 2;
    const int digits = static_cast<int>(std::strlen(text));
    if (digits < minDigits || digits > maxDigits) return false;
    uint32_t value = 0;
    for (int i = 0; i < digits; ++i) {
        const int v = HexValue(text[i]);
        if (v < 0) return false;
        // Callers allow at most 8 digits, so the shift drops none of them. The output is written
        // only after the last digit has passed.
        value = value << 4 | static_cast<uint32_t>(v);
    }
    *out = value;
    return true;
}

bool Fail(StringC* error, const StringC& text) {
    if (error != nullptr) *error = text;
    return false;
}

bool ReadFile(const char* path, BinaryBufferC* bytes) {
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    // One byte more than the limit, so that a larger file shows up as a length of 65537 and is
    // refused instead of being cut short unnoticed.
    unsigned char buffer[kMaxKeyFile + 1];
    const size_t length = std::fread(buffer, 1, sizeof buffer, file);
    const bool ok = std::ferror(file) == 0 && length > 0 && length <= static_cast<size_t>(kMaxKeyFile);
    std::fclose(file);
    return ok && bytes->Assign(buffer, static_cast<unsigned>(length));
}

}  // namespace

bool YSSFrameKeyValue(uint8_t out[YSS_FRAME_KEY_VALUE_SIZE], StringC* error) {
    const char* text = std::getenv(YSS_FRAME_KEY_VARIABLE);
    uint32_t value = 0;
    if (text == nullptr) {
        std::memcpy(out, YSS_DEFAULT_FRAME_KEY_VALUE, YSS_FRAME_KEY_VALUE_SIZE);
        return true;
    }
    // A variable that is set but empty lands here and fails, since it has fewer than six digits;
    // only an unset one selects the built-in value.
    if (!ParseHex(text, 6, 6, &value))
        return Fail(error, StringC(YSS_FRAME_KEY_VARIABLE) + " must be 6 hexadecimal digits (3 bytes)");
    // The most significant byte comes first: "0a0b0c" is stored as 0a, 0b, 0c, with shifts of 16,
    // 8 and 0.
    for (int i = 0; i < YSS_FRAME_KEY_VALUE_SIZE; ++i) out[i] = static_cast<uint8_t>(value >> (8 * (2 - i)));
    return true;
}

bool YSSInitialStreamKey(uint32_t* out, StringC* error) {
    const char* text = std::getenv(YSS_STREAM_KEY_VARIABLE);
    if (text == nullptr) {
        *out = YSS_DEFAULT_STREAM_KEY;
        return true;
    }
    if (!ParseHex(text, 1, 8, out))
        return Fail(error, StringC(YSS_STREAM_KEY_VARIABLE) + " must be 1 to 8 hexadecimal digits");
    return true;
}

bool YSSTrustedPeerKey(BinaryBufferC* der, StringC* error) {
    // Emptied first, so that an early failure does not leave a previous key in the caller's
    // buffer.
    der->Assign(nullptr, 0);
    const char* path = std::getenv(YSS_PEER_KEY_VARIABLE);
    if (path == nullptr || path[0] == '\0')
        return Fail(error, StringC(YSS_PEER_KEY_VARIABLE) + " is not set: no peer key is trusted");
    BinaryBufferC bytes;
    if (!ReadFile(path, &bytes))
        return Fail(error, StringC(YSS_PEER_KEY_VARIABLE) + ": cannot read the key file " + path);
    RSAKeyC key;
    // The result is encoded again from the parsed key and not copied from the file, which gives
    // callers one form to compare byte for byte.
    if (!key.SetPublicDER(bytes.Data(), static_cast<int>(bytes.Length())) || !key.GetPublicDER(*der))
        return Fail(error, StringC(YSS_PEER_KEY_VARIABLE) + ": " + path + " holds no DER RSA public key (PKCS#1)");
    return true;
}

StringC YSSKeyFingerprint(const BinaryBufferC& der) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (der.Length() == 0 || EVP_Digest(der.Data(), der.Length(), digest, &length, EVP_sha256(), nullptr) != 1)
        return StringC();
    StringC text;
    for (unsigned int i = 0; i < length; ++i) {
        // Room for the longest piece, a colon and two digits, plus the terminator. The 32 digest
        // bytes of SHA-256 become 95 characters.
        char pair[4];
        std::snprintf(pair, sizeof pair, i == 0 ? "%02x" : ":%02x", digest[i]);
        text += pair;
    }
    return text;
}
