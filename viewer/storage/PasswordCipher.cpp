/*
 * Encrypts and decrypts single passwords with a key read from a file on first need and then kept
 * in memory. Both protect and reveal go through loadKey, but only protect lets it create a key.
 * The stored form carries its own nonce and tag, so reveal needs nothing but the value and the
 * same key. Failures return false and leave their text in errorText.
 */
#include "storage/PasswordCipher.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "foundation/PathFunctions.h"
#include "storage/Base64Url.h"

namespace {

// Twelve bytes is the default nonce length of GCM in OpenSSL, so no call is needed to set it.
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;
// Binds every value to this format, so that another use of the key cannot
// pass for it.
constexpr unsigned char kContext[] = {'e', 'n', 'c', '1'};

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

CipherContext NewContext() { return CipherContext(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free); }

// Wipes a buffer that held a password or key material.
struct Wiped {
    std::string bytes;
    ~Wiped() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
};

// "/a/b.key" gives "/a"; a path without a slash gives an empty folder.
StringC FolderOf(const StringC& path) {
    const char* slash = strrchr(path.CStr(), '/');
    return slash ? StringC(path.CStr(), 0, static_cast<int>(slash - path.CStr())) : StringC();
}

// write may take only part of the data, so the loop goes on from where it stopped. An interrupted
// call is repeated; a result of 0 counts as failure, which prevents an endless loop.
bool WriteAll(int fd, const unsigned char* data, size_t size) {
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

}  // namespace

StringC PasswordCipher::defaultKeyFile() {
    const char* config = getenv("XDG_CONFIG_HOME");
    StringC folder;
    // Relative values are to be ignored, as the XDG rules say.
    if (config != nullptr && config[0] == '/') {
        folder = config;
    } else if (const char* home = getenv("HOME"); home != nullptr && home[0] == '/') {
        folder = StringC(home) + "/.config";
    } else {
        // An empty path is the sign for no usable folder; loadKey turns it into an error.
        return StringC();
    }
    return folder + "/korvel/sorvi/sessions.key";
}

PasswordCipher::PasswordCipher(const StringC& keyFile) : keyFile(keyFile) {}

PasswordCipher::~PasswordCipher() { OPENSSL_cleanse(key, sizeof key); }

// The size is reduced by one to leave out the terminator: five characters are compared.
bool PasswordCipher::isProtected(const char* value) { return strncmp(value, kPrefix, sizeof kPrefix - 1) == 0; }

bool PasswordCipher::fail(const char* text) {
    errorText = text;
    return false;
}

// Relies on the errno left by readKey: ENOENT means no file, EINVAL one with unusable content, and
// anything else ends the attempt without touching the file.
bool PasswordCipher::loadKey(bool create) {
    if (haveKey) return true;
    if (keyFile.Length() == 0) return fail("No folder for the password key file (HOME is not set).");
    if (readKey()) return true;
    // Saved at once, because later calls may overwrite errno.
    const bool damaged = errno == EINVAL;
    if (!damaged && errno != ENOENT) return fail("The password key file cannot be read.");
    if (!create) return fail(damaged ? "The password key file is damaged." : "The password key file is missing.");
    // A damaged key protects nothing new; it is kept beside the new one.
    const StringC kept = keyFile + ".bak";
    if (damaged && rename(keyFile.CStr(), kept.CStr()) != 0) return fail("The password key file is damaged.");
    return createKey();
}

bool PasswordCipher::readKey() {
    // With O_NOFOLLOW a symbolic link at this name fails to open, and not with ENOENT, so no new
    // key is made in its place.
    const int fd = ::open(keyFile.CStr(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    struct stat info {};
    ssize_t got = -1;
    // Only a regular file of exactly 32 bytes is read; a shorter or longer one counts as damaged.
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size == kKeySize) got = read(fd, key, sizeof key);
    close(fd);
    haveKey = got == kKeySize;
    // Set after close, which may itself change errno.
    if (!haveKey) errno = EINVAL;
    return haveKey;
}

// Written beside its final name and linked there, so that a second process
// never reads half a key, and of two racing processes one key wins.
bool PasswordCipher::createKey() {
    const StringC folder = FolderOf(keyFile);
    if (!MakePath(folder)) return fail("The folder of the password key file cannot be made.");
    unsigned char fresh[kKeySize];
    if (RAND_bytes(fresh, sizeof fresh) != 1) return fail("No random bytes for a password key.");
    std::string temp = std::string(keyFile.CStr()) + ".XXXXXX";
    // mkstemp replaces the X's with a unique ending and creates the file readable and writable by
    // its owner only. It lies in the key's own folder because link cannot cross file systems.
    const int fd = mkstemp(temp.data());
    if (fd < 0) return fail("The password key file cannot be made.");
    // The bytes are flushed before the final name exists, so that a crash does not leave that name
    // on an incomplete key.
    const bool written = WriteAll(fd, fresh, sizeof fresh) && fsync(fd) == 0;
    close(fd);
    // link does not replace an existing file. EEXIST means another process was first, which is as
    // good as success here.
    const bool linked = written && (link(temp.c_str(), keyFile.CStr()) == 0 || errno == EEXIST);
    unlink(temp.c_str());
    OPENSSL_cleanse(fresh, sizeof fresh);
    if (!linked) return fail("The password key file cannot be written.");
    // Read back instead of using the fresh bytes: after a lost race the file holds the other
    // process's key.
    return readKey() || fail("The password key file cannot be read.");
}

// An 8-byte password seals to 12 + 8 + 16 = 36 bytes, which become 48 Base64 characters and 53
// with the prefix.
bool PasswordCipher::protect(const StringC& clear, StringC& stored) {
    if (!loadKey(true)) return false;
    unsigned char nonce[kNonceSize];
    // A new nonce for each call: GCM loses its protection when one is used twice with the same
    // key. Equal passwords therefore get different stored values.
    if (RAND_bytes(nonce, sizeof nonce) != 1) return fail("No random bytes for a password.");
    const int length = clear.Length();
    Wiped sealed{std::string(reinterpret_cast<const char*>(nonce), kNonceSize)};
    // Brought to full size before out is taken, since a later resize could move the buffer.
    sealed.bytes.resize(kNonceSize + length + kTagSize);
    auto* out = reinterpret_cast<unsigned char*>(sealed.bytes.data()) + kNonceSize;
    CipherContext ctx = NewContext();
    int outLength = 0;
    int finalLength = 0;
    // The Update call without an output buffer feeds kContext in as authenticated data: it is
    // covered by the tag but not stored, and reveal must pass the same bytes.
    const bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key, nonce) == 1 &&
                    EVP_EncryptUpdate(ctx.get(), nullptr, &outLength, kContext, sizeof kContext) == 1 &&
                    EVP_EncryptUpdate(ctx.get(), out, &outLength, reinterpret_cast<const unsigned char*>(clear.CStr()),
                                      length) == 1 &&
                    EVP_EncryptFinal_ex(ctx.get(), out + outLength, &finalLength) == 1 &&
                    EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, out + length) == 1;
    if (!ok) return fail("A password cannot be protected.");
    stored = StringC(kPrefix) + Base64Url::encode(sealed.bytes).c_str();
    return true;
}

bool PasswordCipher::reveal(const StringC& stored, StringC& clear) {
    if (!isProtected(stored.CStr())) {
        clear = stored;
        return true;
    }
    std::string sealed;
    // The smallest valid value is 28 bytes, nonce and tag around an empty password; the check
    // keeps the length below from going negative.
    if (!Base64Url::decode(stored.CStr() + sizeof kPrefix - 1, sealed) ||
        sealed.size() < static_cast<size_t>(kNonceSize + kTagSize)) {
        return fail("A stored password is damaged.");
    }
    // No key is created here, as a new one could not open a value sealed with another.
    if (!loadKey(false)) return false;
    const auto* nonce = reinterpret_cast<const unsigned char*>(sealed.data());
    const int length = static_cast<int>(sealed.size()) - kNonceSize - kTagSize;
    const unsigned char* in = nonce + kNonceSize;
    Wiped plain{std::string(length, '\0')};
    auto* out = reinterpret_cast<unsigned char*>(plain.bytes.data());
    CipherContext ctx = NewContext();
    int outLength = 0;
    int finalLength = 0;
    // The tag must be set before the final call, which compares it. Until that succeeds the
    // decrypted bytes are unverified, so clear is assigned only afterwards and keeps its old value
    // on failure.
    const bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key, nonce) == 1 &&
                    EVP_DecryptUpdate(ctx.get(), nullptr, &outLength, kContext, sizeof kContext) == 1 &&
                    EVP_DecryptUpdate(ctx.get(), out, &outLength, in, length) == 1 &&
                    EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize,
                                        const_cast<unsigned char*>(in + length)) == 1 &&
                    EVP_DecryptFinal_ex(ctx.get(), out + outLength, &finalLength) == 1;
    if (!ok) return fail("A stored password cannot be read with this user's key.");
    clear = StringC(plain.bytes.c_str());
    return true;
}
