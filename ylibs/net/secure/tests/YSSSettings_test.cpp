/*
 * Checks settings read from environment variables: a 3-byte frame key, a 32-bit stream key and the
 * path of the peer's public key file. ScopedEnv sets up the variable before each call, since the
 * functions read it when called. An unset variable selects a default for the first two but is an
 * error for the peer key. Failures return false with a message that names the variable.
 */
#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "net/secure/RSAKeyC.h"
#include "net/secure/YSSSettings.h"

namespace {

// Sets or clears one variable for the length of a test.
class ScopedEnv {
public:
    // Keeps the pointer, not a copy, so the name must outlive this object. A null value unsets the
    // variable, while "" sets it to empty.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    // Removes the variable; a value it had before the test is not restored.
    ~ScopedEnv() { unsetenv(name_); }

private:
    const char* name_;
};

// The process id keeps test runs in parallel from overwriting each other's files.
std::string TempPath(const char* name) { return std::string(::testing::TempDir()) + std::to_string(getpid()) + name; }

void WriteFile(const std::string& path, const void* data, size_t length) {
    FILE* file = std::fopen(path.c_str(), "wb");
    // A fatal assertion returns only from this helper; the calling test carries on.
    ASSERT_NE(file, nullptr);
    std::fwrite(data, 1, length, file);
    std::fclose(file);
}

}  // namespace

TEST(YSSSettings, FrameKeyValueDefaultsAndParses) {
    uint8_t value[3];
    StringC error;
    {
        ScopedEnv env(YSS_FRAME_KEY_VARIABLE, nullptr);
        ASSERT_TRUE(YSSFrameKeyValue(value, &error));
        EXPECT_EQ(value[0], YSS_DEFAULT_FRAME_KEY_VALUE[0]);
        EXPECT_EQ(value[2], YSS_DEFAULT_FRAME_KEY_VALUE[2]);
    }
    {
        ScopedEnv env(YSS_FRAME_KEY_VARIABLE, "0xA1b2C3");
        ASSERT_TRUE(YSSFrameKeyValue(value, &error));
        EXPECT_EQ(value[0], 0xA1);
        EXPECT_EQ(value[1], 0xB2);
        EXPECT_EQ(value[2], 0xC3);
    }
    // An empty value is an error and does not fall back to the default. The others have five
    // digits, seven digits and a non-hex digit, where exactly six are needed.
    for (const char* bad : {"", "12345", "1234567", "12345g"}) {
        ScopedEnv env(YSS_FRAME_KEY_VARIABLE, bad);
        EXPECT_FALSE(YSSFrameKeyValue(value, &error)) << bad;
        EXPECT_NE(std::string(error.CStr()).find(YSS_FRAME_KEY_VARIABLE), std::string::npos);
    }
}

TEST(YSSSettings, StreamKeyDefaultsAndParses) {
    uint32_t key = 0;
    StringC error;
    {
        ScopedEnv env(YSS_STREAM_KEY_VARIABLE, nullptr);
        ASSERT_TRUE(YSSInitialStreamKey(&key, &error));
        EXPECT_EQ(key, 0x6B4D92A1u);
    }
    {
        ScopedEnv env(YSS_STREAM_KEY_VARIABLE, "1234abcd");
        ASSERT_TRUE(YSSInitialStreamKey(&key, &error));
        EXPECT_EQ(key, 0x1234ABCDu);
    }
    // Nine digits are one too many for 32 bits.
    ScopedEnv env(YSS_STREAM_KEY_VARIABLE, "123456789");
    EXPECT_FALSE(YSSInitialStreamKey(&key, &error));
    EXPECT_NE(std::string(error.CStr()).find(YSS_STREAM_KEY_VARIABLE), std::string::npos);
}

TEST(YSSSettings, TrustedPeerKeyComesFromItsDerFile) {
    RSAKeyC key;
    ASSERT_TRUE(key.Generate(512, 3));
    BinaryBufferC der;
    ASSERT_TRUE(key.GetPublicDER(der));
    const std::string good = TempPath("yss_peer_key.der");
    const std::string junk = TempPath("yss_peer_junk.der");
    WriteFile(good, der.Data(), der.Length());
    WriteFile(junk, "not a key", 9);
    BinaryBufferC trusted;
    StringC error;
    {
        ScopedEnv env(YSS_PEER_KEY_VARIABLE, good.c_str());
        ASSERT_TRUE(YSSTrustedPeerKey(&trusted, &error));
        EXPECT_TRUE(trusted == der);
    }
    // On the first pass trusted still holds the good key, so the zero length below shows that a
    // failure empties it.
    for (const char* path : {static_cast<const char*>(nullptr), junk.c_str(), "/nonexistent/key.der"}) {
        ScopedEnv env(YSS_PEER_KEY_VARIABLE, path);
        EXPECT_FALSE(YSSTrustedPeerKey(&trusted, &error));
        EXPECT_EQ(trusted.Length(), 0u);
        EXPECT_NE(std::string(error.CStr()).find(YSS_PEER_KEY_VARIABLE), std::string::npos);
    }
    std::remove(good.c_str());
    std::remove(junk.c_str());
}

TEST(YSSSettings, FingerprintIsTheSha256InHexPairs) {
    const BinaryBufferC bytes("abc", 3);
    EXPECT_STREQ(YSSKeyFingerprint(bytes).CStr(),
                 "ba:78:16:bf:8f:01:cf:ea:41:41:40:de:5d:ae:22:23:b0:03:61:a3:96:17:7a:9c:b4:10:ff:61:f2:00:15:ad");
    // No bytes give an empty text, not the digest of empty input.
    EXPECT_EQ(YSSKeyFingerprint(BinaryBufferC()).Length(), 0);
}
