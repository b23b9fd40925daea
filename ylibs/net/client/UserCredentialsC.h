#pragma once

#include <cstdint>

#include "foundation/BinaryBufferC.h"
#include "foundation/StringC.h"

// Credentials modes.
enum : uint32_t {
    CREDENTIALS_PASSWORD = 0,
    CREDENTIALS_BINARY_KEY = 1,
};

// A user's identity: a user name with a password, or with a binary key.
// Each getter hands out only the secret that belongs to the mode.
class UserCredentialsC {
public:
    explicit UserCredentialsC(const StringC& user = StringC(), const StringC& password = StringC());
    virtual ~UserCredentialsC();
    UserCredentialsC(const UserCredentialsC&) = default;
    UserCredentialsC& operator=(const UserCredentialsC&) = default;

    virtual StringC GetUser() const;
    // The password in password mode; "" otherwise.
    virtual StringC GetPassword() const;
    // Binary-key mode: the key when keyId is the key's id, else empty.
    // Password mode: the MD5 of the password when keyId is 0, else empty.
    virtual BinaryBufferC GetDigest(uint32_t keyId) const;
    // The key in binary-key mode; empty otherwise.
    virtual BinaryBufferC GetBinary() const;

    // Switches to binary-key mode with this key.
    void SetBinaryKey(uint32_t keyId, const BinaryBufferC& key);
    uint32_t Mode() const { return mode_; }
    uint32_t KeyId() const { return keyId_; }

protected:
    // Copies through the other's getters, so only its mode's secret comes over.
    void CopySecrets(const UserCredentialsC& other);

private:
    uint32_t keyId_ = 0;
    StringC user_;
    StringC password_;
    uint32_t mode_ = CREDENTIALS_PASSWORD;
    BinaryBufferC binaryKey_;
};
