/*
 * Keeps a map from user name to password MD5, filled from a users file or by direct calls and read
 * at login. Every way in ends in the same map, so a repeated name takes the latest digest.
 */
#include "PeerUsersC.h"

#include <fstream>

#include "foundation/HexCoding.h"
#include "foundation/MD5.h"

// Lines read before a malformed one stay in the map although the load fails.
bool PeerUsersC::Load(const char* path, StringC* error) {
    std::ifstream in(path);
    if (!in) {
        *error = StringC::Format("cannot read the users file %s", path);
        return false;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // Dropped before the blank test, so an empty line with a Windows ending is skipped too.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (!AddLine(line)) {
            *error = StringC::Format("%s:%d: expected \"<user> <32 hex digits>\"", path, number);
            return false;
        }
    }
    return true;
}

// Splitting at the last blank lets a name contain blanks: "night shift" followed by two spaces and
// the digits is stored as "night shift". A line ending in a blank has an empty digit part and is
// refused.
bool PeerUsersC::AddLine(const std::string& line) {
    const size_t blank = line.find_last_of(" \t");
    if (blank == std::string::npos || blank == 0) return false;
    const std::string hex = line.substr(blank + 1);
    unsigned char md5[MD5_DIGEST_BYTES + 1];
    if (hex.size() != 2 * MD5_DIGEST_BYTES || !HexDecode(md5, sizeof md5, hex.c_str(), static_cast<int>(hex.size())))
        return false;
    const size_t end = line.find_last_not_of(" \t", blank);
    users_[line.substr(0, end + 1)] = BinaryBufferC(md5, MD5_DIGEST_BYTES);
    return true;
}

void PeerUsersC::Add(const StringC& user, const BinaryBufferC& passwordMd5) { users_[user.CStr()] = passwordMd5; }

void PeerUsersC::AddPassword(const StringC& user, const StringC& password) {
    MD5Context context;
    unsigned char md5[MD5_DIGEST_BYTES];
    if (MD5Init(&context) && MD5Update(&context, password.CStr(), password.Length()) && MD5Final(md5, &context))
        Add(user, BinaryBufferC(md5, MD5_DIGEST_BYTES));
}

bool PeerUsersC::PasswordMd5(const StringC& user, BinaryBufferC* md5) const {
    const auto found = users_.find(user.CStr());
    if (found == users_.end()) return false;
    *md5 = found->second;
    return true;
}
