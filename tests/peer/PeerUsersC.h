#pragma once

#include <map>
#include <string>

#include "foundation/BinaryBufferC.h"
#include "foundation/StringC.h"

// The users the test server knows: a name and the MD5 of the password, which
// is all the login needs (the digest is computed from that MD5).
class PeerUsersC {
public:
    // A users file: one user a line, "<name> <MD5 of the password, 32 hex
    // digits>", split at the last blank; blank lines and lines starting with
    // '#' are skipped. False with a message naming the line when one is malformed.
    bool Load(const char* path, StringC* error);
    void Add(const StringC& user, const BinaryBufferC& passwordMd5);
    void AddPassword(const StringC& user, const StringC& password);
    // False when the user is unknown.
    bool PasswordMd5(const StringC& user, BinaryBufferC* md5) const;
    int Count() const { return static_cast<int>(users_.size()); }

private:
    bool AddLine(const std::string& line);

    std::map<std::string, BinaryBufferC> users_;
};
