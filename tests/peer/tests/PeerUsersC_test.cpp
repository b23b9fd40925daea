/*
 * Loads users files written under /tmp and checks the digests found by name against the one
 * AddPassword derives, and the exact error text when Load fails.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "PeerUsersC.h"

namespace {

std::string WriteUsers(const std::string& text) {
    char path[] = "/tmp/peer_users_XXXXXX";
    // mkstemp creates the file and fills in the X's in place, so path must be a writable array;
    // the caller removes the file.
    const int fd = mkstemp(path);
    close(fd);
    std::ofstream(path) << text;
    return path;
}

const char kMd5OfP[] = "83878c91171338902e0fe0fb97a8c47a";  // MD5 of "p"

TEST(PeerUsersTest, ReadsNamesAndPasswordDigests) {
    // Covers a comment, an empty line, a CRLF ending, a tab separator, a name containing a space
    // and upper-case digits.
    const std::string path = WriteUsers(std::string("# users\n\nu ") + kMd5OfP + "\r\nJohn Smith\t" + kMd5OfP +
                                        "\nBig " + "83878C91171338902E0FE0FB97A8C47A\n");
    PeerUsersC users;
    StringC error;
    ASSERT_TRUE(users.Load(path.c_str(), &error)) << error.CStr();
    remove(path.c_str());
    EXPECT_EQ(users.Count(), 3);
    PeerUsersC expected;
    expected.AddPassword("u", "p");
    BinaryBufferC want, got;
    ASSERT_TRUE(expected.PasswordMd5("u", &want));
    for (const char* name : {"u", "John Smith", "Big"}) {
        ASSERT_TRUE(users.PasswordMd5(name, &got)) << name;
        EXPECT_TRUE(got == want) << name;
    }
    // Names match whole: "John" does not find "John Smith".
    EXPECT_FALSE(users.PasswordMd5("John", &got));
}

TEST(PeerUsersTest, MalformedLinesAreNamed) {
    // In turn: no digest, too few digits, a non-hex 'g', an empty name.
    const char* const lines[] = {"u\n", "u 1234\n", "u 83878c91171338902e0fe0fb97a8c47g\n", " 83878c91171338902e0fe0fb97a8c47a\n"};
    for (const char* line : lines) {
        const std::string path = WriteUsers(std::string("# first\n") + line);
        PeerUsersC users;
        StringC error;
        EXPECT_FALSE(users.Load(path.c_str(), &error)) << line;
        // Comment lines count, so the bad line is number 2.
        EXPECT_STREQ(error.CStr(), (path + ":2: expected \"<user> <32 hex digits>\"").c_str());
        remove(path.c_str());
    }
    PeerUsersC users;
    StringC error;
    EXPECT_FALSE(users.Load("/nonexistent/users", &error));
    EXPECT_STREQ(error.CStr(), "cannot read the users file /nonexistent/users");
}

}  // namespace
