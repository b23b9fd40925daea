#include "foundation/ReplacingFileC.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// The mode that fopen would give a new file. The mask is read, never set:
// setting it, even for a moment, would change it for every thread.
mode_t CreationMode() {
    mode_t mask = 077;  // unknown: the file stays private
    if (FILE* status = fopen("/proc/self/status", "re")) {
        char line[256];
        while (fgets(line, sizeof line, status) != nullptr) {
            if (strncmp(line, "Umask:", 6) == 0) {
                mask = static_cast<mode_t>(strtoul(line + 6, nullptr, 8)) & 0777;
                break;
            }
        }
        fclose(status);
    }
    return 0666 & ~mask;
}

// Where the process may, the new file takes the old one's owner and group,
// or its group alone; false when refused both: it stays the writing user's.
bool KeepOwner(int fd, const struct stat& old) {
    return fchown(fd, old.st_uid, old.st_gid) == 0 || fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0;
}

}  // namespace

ReplacingFileC::~ReplacingFileC() { Discard(); }

bool ReplacingFileC::Open(const char* target, const char* mode) {
    Discard();
    struct stat info {};
    const bool regular = lstat(target, &info) == 0 && S_ISREG(info.st_mode);
    errno = 0;
    if (regular && access(target, W_OK) != 0) return false;
    std::string pattern = std::string(target) + ".XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0) return false;
    target_ = target;
    temporary_ = pattern;
    // mkstemp makes it private. The mode comes after the owner: a change of
    // owner may clear the set-user and set-group bits.
    if (regular) KeepOwner(fd, info);
    if (fchmod(fd, regular ? info.st_mode & 07777 : CreationMode()) == 0) file_ = fdopen(fd, mode);
    if (file_ != nullptr) return true;
    const int error = errno;
    ::close(fd);
    Discard();
    errno = error;
    return false;
}

bool ReplacingFileC::Commit() {
    if (file_ == nullptr) return false;
    errno = 0;
    const bool closed = fclose(file_) == 0;
    file_ = nullptr;
    if (!closed) return Fail();
    errno = 0;
    if (rename(temporary_.c_str(), target_.c_str()) != 0) return Fail();
    temporary_.clear();
    return true;
}

// Cleans up, keeping the errno of the call that failed.
bool ReplacingFileC::Fail() {
    const int error = errno;
    Discard();
    errno = error;
    return false;
}

void ReplacingFileC::Discard() {
    if (file_ != nullptr) fclose(file_);
    file_ = nullptr;
    if (!temporary_.empty()) unlink(temporary_.c_str());
    temporary_.clear();
}
