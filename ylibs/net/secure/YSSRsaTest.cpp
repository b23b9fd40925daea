/*
 * Writes a 32-bit value as the hex text of an RSA block, and checks such a text against an
 * expected value. Both directions go through ValueText, so they agree on eight lower-case,
 * zero-padded digits, and both reset the cipher before use so that an earlier exchange does not
 * carry over.
 */
#include "net/secure/YSSRsaTest.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "foundation/HexCoding.h"

namespace {

constexpr int kValueDigits = 8;

void ValueText(uint32_t value, char out[kValueDigits + 1]) {
    std::snprintf(out, kValueDigits + 1, "%08lx", static_cast<unsigned long>(value));
}

}  // namespace

bool MakeRsaTestText(RSACipherC& cipher, uint32_t value, StringC* text) {
    char plain[kValueDigits + 1];
    ValueText(value, plain);
    const int size = cipher.EncryptedSize(kValueDigits);
    if (size <= 0) return false;
    std::vector<unsigned char> block(static_cast<size_t>(size), 0);
    // Two digits for each byte and one place for the terminating zero.
    std::vector<char> hex(static_cast<size_t>(2 * size + 1), 0);
    cipher.Reset();
    // Flushed: eight bytes never fill a chunk by themselves.
    const int produced = cipher.Encrypt(reinterpret_cast<const unsigned char*>(plain), kValueDigits, block.data(), size, 1);
    if (produced <= 0) return false;
    HexEncode(hex.data(), block.data(), produced);
    *text = hex.data();
    return true;
}

bool CheckRsaTestText(RSACipherC& cipher, const StringC& text, uint32_t value) {
    const int length = text.Length();
    const int blockSize = cipher.Key().BlockSize();
    // A 64-byte block is 128 digits, so 128 or 256 characters pass and 130 do not. The checks run
    // before anything is allocated or decoded from the text.
    if (length == 0 || length > YSS_RSA_TEST_TEXT_MAX || blockSize <= 0 || length % (2 * blockSize) != 0) return false;
    std::vector<unsigned char> block(static_cast<size_t>(length / 2 + 1), 0);
    if (!HexDecode(block.data(), static_cast<int>(block.size()), text.CStr(), length)) return false;
    const int room = cipher.DecryptedSize(length / 2);
    std::vector<unsigned char> plain(static_cast<size_t>(room) + 1, 0);
    cipher.Reset();
    const int produced = cipher.Decrypt(block.data(), length / 2, plain.data(), room, 1);
    char expected[kValueDigits + 1];
    ValueText(value, expected);
    // The count is compared first: a shorter or longer plain text fails even if its first bytes
    // match.
    return produced == kValueDigits && std::memcmp(plain.data(), expected, kValueDigits) == 0;
}
