#pragma once

#include <cstdint>

#include "net/client/UserCredentialsC.h"

// Credentials of a login: key answer 0 answers the server with the password
// (clear, or its MD5); non-zero answers with the binary key.
class LoginCredentialsC : public UserCredentialsC {
public:
    explicit LoginCredentialsC(const StringC& user = StringC(), const StringC& password = StringC());
    LoginCredentialsC(const LoginCredentialsC& other);
    LoginCredentialsC& operator=(const LoginCredentialsC& other);

    // Copies the key answer, then the mode's secret only, the mode and the key id.
    void Assign(const LoginCredentialsC& other);

    uint32_t GetKeyAnswer() const { return keyAnswer_; }
    void SetKeyAnswer(uint32_t keyAnswer) { keyAnswer_ = keyAnswer; }

private:
    uint32_t keyAnswer_ = 0;
};
