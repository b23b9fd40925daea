/*
 * Checks OUAPComputeDigest against an MD5 that OpenSSL computes over an input put together by
 * hand. Expected builds that reference value, while Digest makes the call into a buffer prefilled
 * with a known byte. The tests compare the two, change one input at a time to see the result move,
 * or look at whether the fill survived a refused call. No state passes from one test to another.
 */
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <string>
#include <vector>

#include "net/client/OUAPDigest.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Md5(const Bytes& data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    // The array has room for the largest OpenSSL digest, and length comes back as the real size,
    // 16 for MD5, so the return copies just those bytes.
    EVP_Digest(data.data(), data.size(), digest, &length, EVP_md5(), nullptr);
    return Bytes(digest, digest + length);
}

Bytes Md5(const std::string& text) { return Md5(Bytes(text.begin(), text.end())); }

// MD5(user || key || c1 || c2), the words big-endian, built by hand.
Bytes Expected(const std::string& user, const Bytes& key16, uint32_t c1, uint32_t c2) {
    Bytes buffer(user.begin(), user.end());
    buffer.insert(buffer.end(), key16.begin(), key16.end());
    for (uint32_t word : {c1, c2})
        for (int shift = 24; shift >= 0; shift -= 8) buffer.push_back(static_cast<uint8_t>(word >> shift));
    return Md5(buffer);
}

Bytes Digest(const char* user, bool hashKey, const Bytes& key, uint32_t c1, uint32_t c2, uint32_t variant = 0,
             uint32_t capacity = 16, bool* ok = nullptr) {
    // The 0xEE fill lets RefusalsWriteNothing recognise an untouched buffer. The vector stays 16
    // bytes long whatever capacity claims.
    Bytes out(16, 0xEE);
    const bool result = OUAPComputeDigest(user, hashKey, key.data(), static_cast<uint32_t>(key.size()), variant, c1,
                                          c2, out.data(), &capacity);
    if (ok) *ok = result;
    return out;
}

TEST(OUAPDigestTest, IsTheMd5OfUserKeyAndBothChallengesInNetworkOrder) {
    const Bytes key = Md5("pw");
    EXPECT_EQ(Digest("abc", false, key, 0x11223344, 0x55667788), Expected("abc", key, 0x11223344, 0x55667788));
    // The key hashed inside gives the same as the caller hashing it.
    const Bytes password{'p', 'w'};
    EXPECT_EQ(Digest("abc", true, password, 0x11223344, 0x55667788), Expected("abc", key, 0x11223344, 0x55667788));
}

TEST(OUAPDigestTest, EveryTrailingByteCounts) {
    const Bytes key = Md5("pw");
    const Bytes base = Digest("abc", false, key, 1, 2);
    EXPECT_NE(Digest("abc", false, key, 3, 2), base);
    EXPECT_NE(Digest("abc", false, key, 1, 3), base);
    // As big-endian bytes 1 is 00 00 00 01 and 0x01000000 is 01 00 00 00, so the same bytes in
    // another order must change the digest.
    EXPECT_NE(Digest("abc", false, key, 1, 2), Digest("abc", false, key, 0x01000000, 2));
    EXPECT_NE(Digest("abc", false, key, 2, 1), base);
    Bytes otherKey = key;
    // Flipping one bit of the last key byte would go unnoticed if fewer than 16 bytes of the key
    // were hashed.
    otherKey[15] ^= 1;
    EXPECT_NE(Digest("abc", false, otherKey, 1, 2), base);
    EXPECT_NE(Digest("abd", false, key, 1, 2), base);
}

TEST(OUAPDigestTest, RefusalsWriteNothing) {
    struct Case {
        const char* what;
        bool hashKey;
        Bytes key;
        uint32_t variant;
        uint32_t capacity;
    };
    const Bytes key16 = Md5("pw");
    // Each case breaks one condition and keeps the rest valid, so a failing line points at the
    // check concerned.
    const Case cases[] = {
        {"variant 1", false, key16, 1, 16},
        {"capacity 15", false, key16, 0, 15},
        {"unhashed key of 15 bytes", false, Bytes(key16.begin(), key16.end() - 1), 0, 16},
        {"no key at all", false, Bytes(), 0, 16},
    };
    for (const Case& c : cases) {
        // Starts as true so that the false can come from the call alone; the accepted case below
        // starts from false for the same reason.
        bool ok = true;
        const Bytes out = Digest("abc", c.hashKey, c.key, 1, 2, c.variant, c.capacity, &ok);
        EXPECT_FALSE(ok) << c.what;
        EXPECT_EQ(out, Bytes(16, 0xEE)) << c.what;
    }
    bool ok = false;
    Digest("abc", false, key16, 1, 2, 0, 17, &ok);
    EXPECT_TRUE(ok) << "a larger buffer is fine";
}

}  // namespace
