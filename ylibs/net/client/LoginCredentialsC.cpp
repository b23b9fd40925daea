/*
 * Builds and copies login credentials; the copy constructor and the assignment both go through
 * Assign, which sets the key answer and leaves the rest to CopySecrets.
 */
#include "net/client/LoginCredentialsC.h"

LoginCredentialsC::LoginCredentialsC(const StringC& user, const StringC& password)
    : UserCredentialsC(user, password) {}

LoginCredentialsC::LoginCredentialsC(const LoginCredentialsC& other) : UserCredentialsC() { Assign(other); }

LoginCredentialsC& LoginCredentialsC::operator=(const LoginCredentialsC& other) {
    if (this != &other) Assign(other);
    return *this;
}

void LoginCredentialsC::Assign(const LoginCredentialsC& other) {
    keyAnswer_ = other.keyAnswer_;
    CopySecrets(other);
}
