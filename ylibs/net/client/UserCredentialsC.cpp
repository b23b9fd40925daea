/*
 * Holds a user's name and one secret, and answers each request according to the mode. SetBinaryKey
 * leaves password mode; only copying from other credentials can bring it back.
 */
#include "net/client/UserCredentialsC.h"

#include "foundation/MD5.h"

UserCredentialsC::UserCredentialsC(const StringC& user, const StringC& password)
    : user_(user), password_(password) {}

UserCredentialsC::~UserCredentialsC() = default;

StringC UserCredentialsC::GetUser() const { return user_; }

StringC UserCredentialsC::GetPassword() const { return mode_ == CREDENTIALS_PASSWORD ? password_ : StringC(); }

BinaryBufferC UserCredentialsC::GetDigest(uint32_t keyId) const {
    if (mode_ == CREDENTIALS_BINARY_KEY) return keyId == keyId_ ? binaryKey_ : BinaryBufferC();
    if (keyId != 0) return BinaryBufferC();
    MD5Context context;
    unsigned char digest[MD5_DIGEST_BYTES];
    // The digest is worked out anew on each call, and a failing step gives an empty buffer.
    if (!MD5Init(&context) || !MD5Update(&context, password_.CStr(), password_.Length()) ||
        !MD5Final(digest, &context))
        return BinaryBufferC();
    return BinaryBufferC(digest, MD5_DIGEST_BYTES);
}

BinaryBufferC UserCredentialsC::GetBinary() const {
    return mode_ == CREDENTIALS_BINARY_KEY ? binaryKey_ : BinaryBufferC();
}

// The stored password stays but is no longer handed out.
void UserCredentialsC::SetBinaryKey(uint32_t keyId, const BinaryBufferC& key) {
    mode_ = CREDENTIALS_BINARY_KEY;
    keyId_ = keyId;
    binaryKey_ = key;
}

void UserCredentialsC::CopySecrets(const UserCredentialsC& other) {
    user_ = other.GetUser();
    // Gives "" when the other is in binary-key mode, which drops the password held here.
    password_ = other.GetPassword();
    mode_ = other.mode_;
    binaryKey_ = other.GetBinary();
    keyId_ = other.keyId_;
}
