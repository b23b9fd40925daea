#include "report/ReportFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

// The mode that fopen would give a new file.
mode_t CreationMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

ReportFile::~ReportFile() { discard(); }

bool ReportFile::open(const std::string& path, const char* mode) {
    discard();
    path_ = path;
    struct stat info {};
    const bool exists = lstat(path.c_str(), &info) == 0;
    const bool regular = exists && S_ISREG(info.st_mode);
    errno = 0;
    // Devices and pipes cannot be replaced; a folder fails here as before.
    if (exists && !regular && !S_ISLNK(info.st_mode)) {
        file_ = fopen(path.c_str(), mode);
        return file_ != nullptr || fail();
    }
    // A file that may not be written is refused, as its open was.
    if (regular && access(path.c_str(), W_OK) != 0) return fail();
    return openTemporary(mode, regular ? info.st_mode & 07777 : CreationMode());
}

bool ReportFile::openTemporary(const char* mode, unsigned fileMode) {
    std::string pattern = path_ + ".XXXXXX";
    errno = 0;
    const int fd = mkstemp(pattern.data());
    if (fd < 0) return fail();
    temporary_ = pattern;
    // mkstemp makes it private; the report keeps the mode the name had or would get.
    if (fchmod(fd, fileMode) == 0) file_ = fdopen(fd, mode);
    if (file_ != nullptr) return true;
    fail();
    ::close(fd);
    discard();
    return false;
}

bool ReportFile::fail() {
    // A stream error found late (ferror) may have no errno left behind.
    if (error_ == 0) error_ = errno != 0 ? errno : EIO;
    return false;
}

bool ReportFile::write(const char* data, size_t length) {
    if (file_ == nullptr) return false;
    errno = 0;
    return fwrite(data, 1, length, file_) == length || fail();
}

bool ReportFile::check() {
    if (file_ == nullptr) return false;
    // errno is left as it is: a failure of another writer's last call shows through it.
    if (fflush(file_) != 0 || ferror(file_)) return fail();
    return error_ == 0;
}

bool ReportFile::close() {
    if (file_ == nullptr) return false;
    bool ok = check();
    errno = 0;
    // On the disk before it replaces the old report.
    if (ok && !temporary_.empty() && fsync(fileno(file_)) != 0) ok = fail();
    errno = 0;
    if (fclose(file_) != 0) ok = fail();
    file_ = nullptr;
    if (ok) ok = putInPlace();
    discard();
    return ok;
}

bool ReportFile::putInPlace() {
    if (temporary_.empty()) return true;
    errno = 0;
    if (rename(temporary_.c_str(), path_.c_str()) != 0) return fail();
    temporary_.clear();
    return true;
}

void ReportFile::discard() {
    if (file_ != nullptr) fclose(file_);
    file_ = nullptr;
    if (!temporary_.empty()) unlink(temporary_.c_str());
    temporary_.clear();
}
