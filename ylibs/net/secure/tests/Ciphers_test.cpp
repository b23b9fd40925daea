/*
 * Checks the stream cipher against published RC4 vectors, the RSA key against its DER encoding,
 * and the RSA cipher for sizes, buffering and failures. The RSA tests share one generated key
 * through Key512, while ciphers are built inside each test because they carry state from call to
 * call. Return values are checked closely: a positive count is bytes produced, 0 means nothing
 * came out, and a negative one reports too little room.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "net/secure/RSACipherC.h"
#include "net/secure/RSAKeyC.h"
#include "net/secure/StreamCipherC.h"
#include "net/transport/tests/TestBytes.h"

namespace {

using namespace nettest;

// Key stream bytes at an offset: RC4 of zeros.
Bytes KeyStream(StreamCipherC& cipher, size_t offset, size_t count) {
    Bytes zeros(offset + count, 0), out(offset + count, 0xEE);
    // Encrypting zeros exposes the key stream itself, since RC4 combines by exclusive-or. The
    // bytes before the offset are generated and thrown away, and the cipher is left advanced. The
    // 0xEE filling keeps untouched output from passing for key stream.
    EXPECT_EQ(cipher.Encrypt(zeros.data(), static_cast<int>(zeros.size()), out.data(), static_cast<int>(out.size()), 1),
              static_cast<int>(zeros.size()));
    return Bytes(out.begin() + static_cast<long>(offset), out.end());
}

const RSAKeyC& Key512() {
    // Generated on first use and kept for the whole run, because making an RSA key is slow. Tests
    // that need a different key generate their own.
    static RSAKeyC key = [] {
        RSAKeyC k;
        EXPECT_TRUE(k.Generate(512, 3));
        return k;
    }();
    return key;
}

}  // namespace

TEST(StreamCipher, MatchesRfc6229Vectors) {
    struct Case {
        const char* key;
        size_t offset;
        const char* stream;
    } cases[] = {
        {"0102030405", 0, "b2396305f03dc027ccc3524a0a1118a8"},
        {"0102030405060708", 0, "97ab8a1bf0afb96132f2f67258da15a8"},
        {"0102030405060708090a0b0c0d0e0f10", 0, "9ac7cc9a609d1ef7b2932899cde41b97"},
        {"0102030405060708090a0b0c0d0e0f10", 1536, "ffa0b514647ec04f6306b892ae661181"},
        {"0102030405060708090a0b0c0d0e0f10", 4096, "a36a4c301ae8ac13610ccbc12256cacc"},
    };
    for (const Case& c : cases) {
        Bytes key = Hex(c.key);
        // A new cipher for each row, since the offsets count from the start of the stream.
        StreamCipherC cipher(key.data(), static_cast<int>(key.size()));
        EXPECT_EQ(KeyStream(cipher, c.offset, 16), Hex(c.stream)) << c.key << " at " << c.offset;
    }
}

TEST(StreamCipher, StreamAdvancesAndResetRestartsIt) {
    // With length 0 the cipher measures the text key itself; the published vector for "Key" would
    // not come out otherwise.
    StreamCipherC cipher(reinterpret_cast<const unsigned char*>("Key"), 0);
    const unsigned char text[] = "Plaintext";
    unsigned char first[9], second[9], again[9];
    ASSERT_EQ(cipher.Encrypt(text, 9, first, 9, 1), 9);
    ASSERT_EQ(cipher.Encrypt(text, 9, second, 9, 1), 9);
    // The same text enciphers differently the second time because the stream has moved on by nine
    // bytes.
    EXPECT_NE(0, std::memcmp(first, second, 9));
    // Published vector for key "Key".
    EXPECT_EQ(Bytes(first, first + 9), Hex("bbf316e8d940af0ad3"));
    ASSERT_TRUE(cipher.Reset());
    ASSERT_EQ(cipher.Encrypt(text, 9, again, 9, 1), 9);
    EXPECT_EQ(0, std::memcmp(first, again, 9));
}

TEST(StreamCipher, RefusesShortOutputAndDecryptsItsOwnOutput) {
    StreamCipherC sender(reinterpret_cast<const unsigned char*>("Secret"), 0);
    StreamCipherC receiver(reinterpret_cast<const unsigned char*>("Secret"), 0);
    unsigned char out[4] = {1, 2, 3, 4};
    // Five bytes do not fit into four, so the result is the needed size negated and the output
    // stays untouched. The refusal does not use up key stream either: the receiver, still at
    // position 0, deciphers the sender's next output correctly.
    EXPECT_EQ(sender.Encrypt(reinterpret_cast<const unsigned char*>("12345"), 5, out, 4, 1), -5);
    EXPECT_EQ(out[0], 1);
    unsigned char enc[5], dec[5];
    ASSERT_EQ(sender.Encrypt(reinterpret_cast<const unsigned char*>("12345"), 5, enc, 5, 1), 5);
    ASSERT_EQ(receiver.Decrypt(enc, 5, dec, 5, 1), 5);
    EXPECT_EQ(0, std::memcmp(dec, "12345", 5));
    std::unique_ptr<StreamCipherC> clone(sender.Clone());
    EXPECT_EQ(clone->GetType(), 4);
    EXPECT_EQ(clone->EncryptedSize(17), 17);
    EXPECT_EQ(clone->DecryptedSize(17), 17);
}

TEST(StreamCipher, WithoutKeyProducesNothing) {
    StreamCipherC cipher;
    unsigned char out[4];
    EXPECT_EQ(cipher.Encrypt(reinterpret_cast<const unsigned char*>("abcd"), 4, out, 4, 1), 0);
    EXPECT_FALSE(cipher.Reset());
}

TEST(RSAKey, Generated512BitKeyHasPkcs1DerForms) {
    const RSAKeyC& key = Key512();
    EXPECT_TRUE(key.HasPublic());
    EXPECT_TRUE(key.HasPrivate());
    EXPECT_EQ(key.Size(), 512);
    EXPECT_EQ(key.BlockSize(), 64);
    BinaryBufferC der;
    ASSERT_TRUE(key.GetPublicDER(der));
    // The 72 bytes are a 2-byte sequence header, 2 bytes of integer header, a zero byte, 64 bytes
    // of modulus and 3 bytes for the exponent 3. The zero byte is there because the top bit of the
    // modulus is set, and DER would otherwise read it as negative.
    ASSERT_EQ(der.Length(), 72u);
    const unsigned char* p = der.Data();
    EXPECT_EQ(Bytes(p, p + 5), Hex("3046024100"));
    EXPECT_EQ(Bytes(p + 69, p + 72), Hex("020103"));
    BinaryBufferC privateDer;
    ASSERT_TRUE(key.GetPrivateDER(privateDer));
    EXPECT_EQ(privateDer.Data()[0], 0x30);  // RSAPrivateKey SEQUENCE
    // The private form is longer than 255 bytes, so its header takes four bytes, the tag and a
    // three-byte length, and the version starts at index 4.
    EXPECT_EQ(privateDer.Data()[4], 0x02);  // version INTEGER 0
    EXPECT_EQ(privateDer.Data()[6], 0x00);
}

TEST(RSAKey, DerRoundTripsAndCopiesKeepOnlyThePartsPresent) {
    BinaryBufferC der;
    ASSERT_TRUE(Key512().GetPublicDER(der));
    RSAKeyC publicOnly(der.Data(), static_cast<int>(der.Length()), nullptr, 0);
    EXPECT_TRUE(publicOnly.HasPublic());
    EXPECT_FALSE(publicOnly.HasPrivate());
    // A key loaded from DER reports 72, the length of that DER, whereas the generated key reports
    // 512.
    EXPECT_EQ(publicOnly.Size(), 72);
    RSAKeyC copy(publicOnly);
    EXPECT_TRUE(copy.HasPublic());
    EXPECT_FALSE(copy.HasPrivate());
    BinaryBufferC again, none;
    ASSERT_TRUE(copy.GetPublicDER(again));
    EXPECT_TRUE(again == der);
    // Asking for the missing private part fails and leaves the buffer empty.
    EXPECT_FALSE(copy.GetPrivateDER(none));
    EXPECT_EQ(none.Length(), 0u);

    RSAKeyC full(Key512());
    EXPECT_TRUE(full.HasPrivate());
    RSAKeyC empty;
    EXPECT_FALSE(empty.HasPublic());
    EXPECT_EQ(empty.Size(), 0);
}

TEST(RSAKey, RefusesBrokenDer) {
    BinaryBufferC der;
    ASSERT_TRUE(Key512().GetPublicDER(der));
    RSAKeyC key;
    // The input must be exactly one key: a byte too few is refused, and so is a stray byte after
    // the end.
    EXPECT_FALSE(key.SetPublicDER(der.Data(), static_cast<int>(der.Length()) - 1));
    Bytes longer(der.Data(), der.Data() + der.Length());
    longer.push_back(0);
    EXPECT_FALSE(key.SetPublicDER(longer.data(), static_cast<int>(longer.size())));
    // The failed attempts must not leave a half-loaded key behind.
    EXPECT_FALSE(key.HasPublic());
    EXPECT_FALSE(key.SetPublicDER(nullptr, 10));
}

TEST(RSACipher, SizesFollowTheBlockSize) {
    RSACipherC cipher(Key512(), 9);
    EXPECT_EQ(cipher.GetType(), 2);
    EXPECT_EQ(cipher.EncryptedSize(24), 64);
    // PKCS#1 padding takes at least 11 bytes of each 64-byte block, leaving 53 for data. One byte
    // more needs a second block.
    EXPECT_EQ(cipher.EncryptedSize(53), 64);
    EXPECT_EQ(cipher.EncryptedSize(54), 128);
    EXPECT_EQ(cipher.DecryptedSize(64), 53);
    // A started block counts as a whole one, so 65 bytes are given room for two blocks, 2 * 53 =
    // 106.
    EXPECT_EQ(cipher.DecryptedSize(65), 106);
}

TEST(RSACipher, BuffersPartialChunksUntilFlushed) {
    RSACipherC encrypt(Key512(), 9);
    RSACipherC decrypt(Key512(), 9);
    Bytes text(100);
    for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<unsigned char>(i);
    Bytes out(256);
    ASSERT_EQ(encrypt.Encrypt(text.data(), 100, out.data(), 256, 0), 64);  // 53 bytes taken, 47 kept
    ASSERT_EQ(encrypt.Encrypt(nullptr, 0, out.data() + 64, 192, 1), 64);   // the flush sends the rest
    Bytes plain(256);
    // The two blocks hold 53 and 47 bytes, and together they restore the 100.
    ASSERT_EQ(decrypt.Decrypt(out.data(), 128, plain.data(), 256, 1), 100);
    EXPECT_EQ(Bytes(plain.begin(), plain.begin() + 100), text);
}

TEST(RSACipher, OneFlushedBlockForAShortInput) {
    RSACipherC cipher(Key512(), 9);
    Bytes out(64);
    // Eight bytes do not fill a 53-byte chunk, so without the flush the result is 0 although the
    // input has been accepted. A caller cannot take 0 alone as a failure.
    EXPECT_EQ(cipher.Encrypt(reinterpret_cast<const unsigned char*>("12345678"), 8, out.data(), 64, 0), 0);
    EXPECT_EQ(cipher.Encrypt(nullptr, 0, out.data(), 64, 1), 64);
}

TEST(RSACipher, PrivateEncryptionIsRecoveredWithThePublicKey) {
    BinaryBufferC der;
    ASSERT_TRUE(Key512().GetPublicDER(der));
    RSACipherC signer(Key512(), 6);
    // The verifier gets only the public part, so recovering the text shows that the block was made
    // with the matching private key. Both ends use mode 6 for this direction.
    RSACipherC verifier(RSAKeyC(der.Data(), static_cast<int>(der.Length())), 6);
    Bytes block(64), plain(53, 0);
    ASSERT_EQ(signer.Encrypt(reinterpret_cast<const unsigned char*>("0a1b2c3d"), 8, block.data(), 64, 1), 64);
    // The padding marks where the data begins, so the count is the original 8 and not the 53 bytes
    // of room.
    ASSERT_EQ(verifier.Decrypt(block.data(), 64, plain.data(), 53, 1), 8);
    EXPECT_EQ(0, std::memcmp(plain.data(), "0a1b2c3d", 8));
}

TEST(RSACipher, WrongKeyOrGarbageGivesZero) {
    RSAKeyC other;
    ASSERT_TRUE(other.Generate(512, 3));
    RSACipherC signer(Key512(), 6);
    RSACipherC wrong(other, 6);
    Bytes block(64), plain(53);
    ASSERT_EQ(signer.Encrypt(reinterpret_cast<const unsigned char*>("abcdefgh"), 8, block.data(), 64, 1), 64);
    // Under another modulus the padding does not come out right, and the cipher reports 0 bytes.
    // CheckRsaTestText turns such a count into a refusal by demanding exactly eight.
    EXPECT_EQ(wrong.Decrypt(block.data(), 64, plain.data(), 53, 1), 0);
    wrong.Reset();
    Bytes garbage(64, 0x5A);
    RSACipherC privateDecrypt(Key512(), 9);
    EXPECT_EQ(privateDecrypt.Decrypt(garbage.data(), 64, plain.data(), 53, 1), 0);
}

TEST(RSACipher, ModeWithoutTheDirectionProducesNothing) {
    RSACipherC decryptOnly(Key512(), 2);
    Bytes out(64);
    // The key has both parts here, so it is the mode alone that stops the encryption.
    EXPECT_EQ(decryptOnly.Encrypt(reinterpret_cast<const unsigned char*>("abc"), 3, out.data(), 64, 1), 0);
    std::unique_ptr<RSACipherC> clone(decryptOnly.Clone());
    EXPECT_EQ(clone->Mode(), 2);
    RSAKeyC copy;
    // The clone keeps the mode and the complete key, including the private part that this mode
    // leaves unused for encryption.
    EXPECT_TRUE(clone->GetKey(&copy));
    EXPECT_TRUE(copy.HasPrivate());
}
