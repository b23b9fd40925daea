/*
 * Builds credentials in password mode and in binary-key mode and checks that each gives out just
 * the secret of its mode. The expected password digest is computed here directly with OpenSSL's
 * MD5, so it does not come from the code under test. The last test checks the default login data
 * and then follows credentials through construction and a copy.
 */
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include "net/client/LoginCredentialsC.h"
#include "net/client/OUAPLoginDataC.h"

namespace {

BinaryBufferC Md5Of(const char* text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    EVP_Digest(text, strlen(text), digest, &length, EVP_md5(), nullptr);
    return BinaryBufferC(digest, length);
}

const unsigned char kKeyBytes[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// Starts as a password login and then receives key 7, so the tests can see that the password given
// first is no longer returned. The key answer 1 differs from the 0 of a password login, which
// shows whether Assign carries it.
LoginCredentialsC KeyCredentials() {
    LoginCredentialsC credentials("carol", "secret");
    credentials.SetBinaryKey(7, BinaryBufferC(kKeyBytes, sizeof kKeyBytes));
    credentials.SetKeyAnswer(1);
    return credentials;
}

TEST(UserCredentialsTest, PasswordCredentialsGiveThePasswordAndItsDigestOnly) {
    const UserCredentialsC credentials("alice", "pw");
    EXPECT_EQ(credentials.Mode(), CREDENTIALS_PASSWORD);
    EXPECT_EQ(credentials.KeyId(), 0u);
    EXPECT_STREQ(credentials.GetUser().CStr(), "alice");
    EXPECT_STREQ(credentials.GetPassword().CStr(), "pw");
    EXPECT_EQ(credentials.GetBinary().Length(), 0u);
    EXPECT_TRUE(credentials.GetDigest(0) == Md5Of("pw"));
    // Digests are looked up by key id. Password credentials have id 0, so asking for id 1 gives an
    // empty buffer and not the digest of "pw".
    EXPECT_EQ(credentials.GetDigest(1).Length(), 0u);
}

TEST(UserCredentialsTest, BinaryKeyCredentialsGiveTheKeyForItsIdOnly) {
    const LoginCredentialsC credentials = KeyCredentials();
    EXPECT_STREQ(credentials.GetPassword().CStr(), "");
    EXPECT_TRUE(credentials.GetDigest(7) == BinaryBufferC(kKeyBytes, sizeof kKeyBytes));
    // For key 7 the digest is the 16 key bytes themselves, not a hash of them. Id 0 gives nothing,
    // even though "secret" was passed to the constructor.
    EXPECT_EQ(credentials.GetDigest(0).Length(), 0u);
    EXPECT_TRUE(credentials.GetBinary() == BinaryBufferC(kKeyBytes, sizeof kKeyBytes));
}

TEST(LoginCredentialsTest, AssignCarriesOnlyTheSecretOfTheMode) {
    LoginCredentialsC fromPassword;
    fromPassword.Assign(LoginCredentialsC("alice", "pw"));
    EXPECT_STREQ(fromPassword.GetUser().CStr(), "alice");
    EXPECT_STREQ(fromPassword.GetPassword().CStr(), "pw");
    EXPECT_EQ(fromPassword.GetBinary().Length(), 0u);
    EXPECT_EQ(fromPassword.GetKeyAnswer(), 0u);

    // The target already holds a user and a password, so the empty password below shows that
    // Assign drops the old secret and does not just add the key.
    LoginCredentialsC fromKey("old", "old password");
    fromKey.Assign(KeyCredentials());
    EXPECT_STREQ(fromKey.GetUser().CStr(), "carol");
    EXPECT_EQ(fromKey.Mode(), CREDENTIALS_BINARY_KEY);
    EXPECT_EQ(fromKey.KeyId(), 7u);
    EXPECT_EQ(fromKey.GetKeyAnswer(), 1u);
    EXPECT_TRUE(fromKey.GetBinary() == BinaryBufferC(kKeyBytes, sizeof kKeyBytes));
    EXPECT_STREQ(fromKey.GetPassword().CStr(), "");
}

TEST(OUAPLoginDataTest, DefaultsAndCopiedCredentials) {
    const OUAPLoginDataC empty;
    EXPECT_EQ(empty.port, 0);
    EXPECT_STREQ(empty.credentials.GetUser().CStr(), "");
    EXPECT_STREQ(empty.firstText.CStr(), "");
    EXPECT_STREQ(empty.secondText.CStr(), "");
    EXPECT_EQ(empty.responseTimeout, 90000u);

    const LoginCredentialsC credentials("bob", "pw");
    const OUAPLoginDataC data(5, &credentials, "a", "b", 1000);
    OUAPLoginDataC copy = data;
    EXPECT_EQ(copy.port, 5);
    EXPECT_STREQ(copy.credentials.GetUser().CStr(), "bob");
    EXPECT_STREQ(copy.credentials.GetPassword().CStr(), "pw");
    EXPECT_STREQ(copy.firstText.CStr(), "a");
    EXPECT_STREQ(copy.secondText.CStr(), "b");
    EXPECT_EQ(copy.responseTimeout, 1000u);
}

}  // namespace
