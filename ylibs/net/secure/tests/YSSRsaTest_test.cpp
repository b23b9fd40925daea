/*
 * Checks a signed text that proves possession of an RSA private key: a value is written as hex
 * digits, encrypted with the private key, and the block is sent as hex. The verifier holds only
 * the public half and compares the recovered plaintext with the value it expects. The key pairs
 * are made once and shared by both tests.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/HexCoding.h"
#include "net/secure/YSSRsaTest.h"

namespace {

struct Keys {
    RSAKeyC own;
    RSAKeyC other;
    RSAKeyC ownPublic;
    Keys() {
        EXPECT_TRUE(own.Generate(512, 3));
        EXPECT_TRUE(other.Generate(512, 3));
        BinaryBufferC der;
        EXPECT_TRUE(own.GetPublicDER(der));
        ownPublic.SetPublicDER(der.Data(), static_cast<int>(der.Length()));
    }
};

// The static is built on the first call, so the costly key generation runs once per process.
const Keys& TestKeys() {
    static Keys keys;
    return keys;
}

const int kMode = RSACipherC::kEncryptPrivate | RSACipherC::kDecryptPublic;

// Hex of the block that the key makes of exactly these bytes.
StringC Sign(const RSAKeyC& key, const std::string& plain) {
    RSACipherC cipher(key, kMode);
    unsigned char block[64];
    EXPECT_EQ(cipher.Encrypt(reinterpret_cast<const unsigned char*>(plain.data()), static_cast<int>(plain.size()), block, 64, 1), 64);
    // Two digits for each of the 64 bytes, plus the terminator.
    char hex[129];
    HexEncode(hex, block, 64);
    return StringC(hex);
}

}  // namespace

TEST(YSSRsaTest, OwnValueSignedWithTheSentKeyPasses) {
    RSACipherC signer(TestKeys().own, kMode);
    StringC text;
    ASSERT_TRUE(MakeRsaTestText(signer, 0x0a1b2c3d, &text));
    EXPECT_EQ(text.Length(), 128);  // one 64-byte block
    RSACipherC verifier(TestKeys().ownPublic, kMode);
    EXPECT_TRUE(CheckRsaTestText(verifier, text, 0x0a1b2c3d));
    EXPECT_TRUE(CheckRsaTestText(verifier, text, 0x0a1b2c3d));  // the cipher keeps nothing between checks
}

TEST(YSSRsaTest, WrongValueKeyOrTextFails) {
    RSACipherC verifier(TestKeys().ownPublic, kMode);
    // The plaintext for 0x0a1b2c3d is its eight lowercase digits, so the 10- and 7-character ones
    // must fail despite a valid signature. The 8320 digits make exactly 65 blocks, so that text is
    // not refused for a partial block.
    struct Case {
        const char* what;
        StringC text;
    } cases[] = {
        {"other value", Sign(TestKeys().own, "0a1b2c3e")},
        {"other key", Sign(TestKeys().other, "0a1b2c3d")},
        {"longer plaintext with the right start", Sign(TestKeys().own, "0a1b2c3dxx")},
        {"shorter plaintext", Sign(TestKeys().own, "0a1b2c3")},
        {"not hex", StringC(std::string(128, 'g').c_str())},
        {"half a block", StringC(std::string(64, 'a').c_str())},
        {"empty", StringC()},
        {"longer than allowed", StringC(std::string(8320, '0').c_str())},
    };
    for (const Case& c : cases) EXPECT_FALSE(CheckRsaTestText(verifier, c.text, 0x0a1b2c3d)) << c.what;
}
