#include "foundation/ReplacingFileC.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "foundation/FileAccess.h"
#include "foundation/PathFunctions.h"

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
    // mkstemp makes it private until it has what it is to have.
    const bool given = regular ? KeepFileAccess(fd, target, info) : GiveNewFileAccess(fd, FolderOf(target).c_str());
    if (given) file_ = fdopen(fd, mode);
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
    // On the disk before it takes the name, and the name on the disk after.
    const bool synced = fflush(file_) == 0 && fsync(fileno(file_)) == 0;
    const int error = errno;
    const bool closed = fclose(file_) == 0;
    file_ = nullptr;
    if (!synced) errno = error;
    if (!synced || !closed) return Fail();
    errno = 0;
    if (rename(temporary_.c_str(), target_.c_str()) != 0) return Fail();
    temporary_.clear();
    // Not every file system syncs a folder (EINVAL): there, the rename is all there is.
    return SyncFolder(FolderOf(target_)) || errno == EINVAL;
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
