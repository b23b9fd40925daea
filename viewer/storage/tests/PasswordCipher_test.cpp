/*
 * Follows a password through protect() and reveal() with key files in temporary folders. protect()
 * makes the key file if there is none, while reveal() leaves a missing one missing. Several cipher
 * objects on the same or on different key files show that the key lives in the file and not in the
 * object.
 */
#include "storage/PasswordCipher.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "StorageTestDb.h"

using namespace storagetest;

namespace {

// Gives the nine permission bits, or 0 when stat() fails, so 0 also serves as "no such file"
// below.
mode_t ModeOf(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
}

TEST(PasswordCipher, KeyFileFollowsXdgConfigHomeElseHome) {
    ScopedEnv config("XDG_CONFIG_HOME", "/cfg");
    ScopedEnv home("HOME", "/home/u");
    EXPECT_STREQ(PasswordCipher::defaultKeyFile().CStr(), "/cfg/korvel/sorvi/sessions.key");
    // The XDG specification tells programs to ignore a relative path here, so HOME decides.
    ScopedEnv relative("XDG_CONFIG_HOME", "cfg");
    EXPECT_STREQ(PasswordCipher::defaultKeyFile().CStr(), "/home/u/.config/korvel/sorvi/sessions.key");
}

TEST(PasswordCipher, ProtectsWithAPrivateKeyAndRevealsWithIt) {
    TempDir folder;
    // The folders in between do not exist yet, so protect() has to make them along with the key.
    const std::string keyFile = folder.File("cfg/korvel/sorvi/sessions.key");
    PasswordCipher cipher(StringC(keyFile.c_str()));
    StringC first, second;
    ASSERT_TRUE(cipher.protect(StringC("s3cr&t'pw"), first)) << cipher.lastError().CStr();
    ASSERT_TRUE(cipher.protect(StringC("s3cr&t'pw"), second));
    EXPECT_EQ(ModeOf(keyFile), 0600u);
    EXPECT_EQ(ModeOf(folder.File("cfg/korvel/sorvi")), 0700u);

    const std::string stored = first.CStr();
    EXPECT_EQ(stored.rfind("enc1.", 0), 0u);
    // The search starts at index 5, just after "enc1.". The characters allowed there need no
    // escaping inside a URI.
    EXPECT_EQ(stored.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_", 5),
              std::string::npos);
    EXPECT_EQ(stored.find("s3cr"), std::string::npos);
    EXPECT_FALSE(first == second) << "a fresh nonce each time";

    // Another object reads the key file made by the first.
    PasswordCipher later(StringC(keyFile.c_str()));
    StringC clear;
    ASSERT_TRUE(later.reveal(first, clear)) << later.lastError().CStr();
    EXPECT_STREQ(clear.CStr(), "s3cr&t'pw");
}

TEST(PasswordCipher, ClearValuesPassAndDamageOrAnotherKeyIsRefused) {
    TempDir folder;
    PasswordCipher cipher(StringC(folder.File("a.key").c_str()));
    StringC clear;
    // Without the "enc1." prefix a value counts as clear text, and it comes back unchanged even
    // though a.key does not exist yet.
    ASSERT_TRUE(cipher.reveal(StringC("older-clear"), clear));
    EXPECT_STREQ(clear.CStr(), "older-clear");

    StringC stored;
    ASSERT_TRUE(cipher.protect(StringC("pw"), stored));
    std::string flipped = stored.CStr();
    // Index 10 lies behind the prefix, and the swap gives a different but still valid character,
    // so a check of the alphabet alone would not notice it.
    flipped[10] = flipped[10] == 'A' ? 'B' : 'A';
    PasswordCipher other(StringC(folder.File("b.key").c_str()));
    StringC otherStored;
    // This makes a key of its own in b.key, so otherStored is undamaged but sealed with a key that
    // cipher does not have.
    ASSERT_TRUE(other.protect(StringC("x"), otherStored));
    for (const std::string& bad : {flipped, std::string("enc1.AAAA"), std::string("enc1.*"),
                                   std::string(otherStored.CStr())}) {
        // Set again for each value, since a refused reveal() must leave its output as it was.
        clear = "untouched";
        EXPECT_FALSE(cipher.reveal(StringC(bad.c_str()), clear)) << bad;
        EXPECT_STREQ(clear.CStr(), "untouched");
        EXPECT_STRNE(cipher.lastError().CStr(), "");
    }
}

TEST(PasswordCipher, MissingKeyFileIsNotMadeForReading) {
    TempDir folder;
    StringC stored;
    {
        PasswordCipher writer(StringC(folder.File("k.key").c_str()));
        ASSERT_TRUE(writer.protect(StringC("pw"), stored));
    }
    PasswordCipher reader(StringC(folder.File("other.key").c_str()));
    StringC clear;
    EXPECT_FALSE(reader.reveal(stored, clear));
    EXPECT_EQ(ModeOf(folder.File("other.key")), 0u) << "no key made on a read";
}

}  // namespace
