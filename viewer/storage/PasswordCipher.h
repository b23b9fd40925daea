#pragma once

#include <string>

#include "foundation/StringC.h"

// Keeps passwords unreadable at rest: AES-256-GCM with a per-user key file
// (0600, made on first use), stored as "enc1." + base64url(nonce, text, tag).
// A damaged key file is moved to <name>.bak when a password is next
// protected, and a new key made. Error texts never hold a password.
class PasswordCipher {
public:
    static constexpr char kPrefix[] = "enc1.";

    // $XDG_CONFIG_HOME (else ~/.config) + "/korvel/sorvi/sessions.key".
    static StringC defaultKeyFile();

    explicit PasswordCipher(const StringC& keyFile = defaultKeyFile());
    PasswordCipher(const PasswordCipher&) = delete;
    PasswordCipher& operator=(const PasswordCipher&) = delete;
    ~PasswordCipher();

    bool protect(const StringC& clear, StringC& stored);
    // A value without the prefix is an older clear one and comes back as it is.
    bool reveal(const StringC& stored, StringC& clear);
    static bool isProtected(const char* value);
    StringC lastError() const { return errorText; }

private:
    static constexpr int kKeySize = 32;

    bool loadKey(bool create);
    bool readKey();
    bool createKey();
    bool fail(const char* text);

    StringC keyFile;
    StringC errorText;
    unsigned char key[kKeySize] = {};
    bool haveKey = false;
};
