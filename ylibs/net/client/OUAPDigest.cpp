/*
 * Computes the login's challenge digest by laying out user, K and both challenge words in one heap
 * buffer and hashing it in a single MD5 pass. The checks come first and the result is copied out
 * last, so a failure at any step leaves the caller's buffer untouched.
 */
#include "net/client/OUAPDigest.h"

#include <cstring>
#include <memory>
#include <new>

#include "foundation/MD5.h"

namespace {

bool Md5(const void* data, unsigned length, uint8_t out[MD5_DIGEST_BYTES]) {
    MD5Context context;
    return MD5Init(&context) && MD5Update(&context, data, length) && MD5Final(out, &context);
}

// Shifts make the byte order independent of the host: 0x01020304 is stored as 01 02 03 04.
void PutWord(uint8_t* p, uint32_t value) {
    p[0] = static_cast<uint8_t>(value >> 24);
    p[1] = static_cast<uint8_t>(value >> 16);
    p[2] = static_cast<uint8_t>(value >> 8);
    p[3] = static_cast<uint8_t>(value);
}

}  // namespace

bool OUAPComputeDigest(const char* user, bool hashKey, const uint8_t* key, uint32_t keyLength, uint32_t variant,
                       uint32_t challenge1, uint32_t challenge2, uint8_t* out, const uint32_t* outCapacity) {
    if (out == nullptr || outCapacity == nullptr || *outCapacity < OUAP_DIGEST_BYTES || variant != 0) return false;
    // A null key passes only with length 0, and then only when hashed, since an unhashed key needs
    // 16 bytes.
    if (key == nullptr && keyLength > 0) return false;
    // A short key would be read past its end.
    if (!hashKey && keyLength < OUAP_DIGEST_BYTES) return false;
    if (user == nullptr) user = "";
    const size_t userLength = strlen(user);
    // For user "bob" this is 3 + 16 + 8 = 27: K starts at offset 3, the challenge words at 19 and
    // 23.
    const size_t total = userLength + OUAP_DIGEST_BYTES + 8;
    // The MD5 length below is an unsigned, so a larger total would be cut by the cast.
    if (total > 0xFFFFFFFFu) return false;
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[total]);
    if (!buffer) return false;
    memcpy(buffer.get(), user, userLength);
    uint8_t* k = buffer.get() + userLength;
    if (hashKey) {
        if (!Md5(key, keyLength, k)) return false;
    } else {
        memcpy(k, key, OUAP_DIGEST_BYTES);
    }
    PutWord(k + OUAP_DIGEST_BYTES, challenge1);
    PutWord(k + OUAP_DIGEST_BYTES + 4, challenge2);
    uint8_t digest[MD5_DIGEST_BYTES];
    if (!Md5(buffer.get(), static_cast<unsigned>(total), digest)) return false;
    memcpy(out, digest, OUAP_DIGEST_BYTES);
    return true;
}
