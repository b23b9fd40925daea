#include "report/ReportFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>

#include "sources/WorkAside.h"

namespace {

constexpr std::chrono::milliseconds kWaitStep{40};

// fsync on a thread of its own, through a copy of the descriptor that the
// thread closes: one left to end by itself holds nothing of the file's owner.
bool SyncToDisk(int fd, const ReportFile::Waiting& waiting) {
    if (!waiting) return fsync(fd) == 0;
    const int copy = dup(fd);
    if (copy < 0) return false;
    auto failure = std::make_shared<std::atomic<int>>(0);
    WorkAside aside(
        [copy, failure] {
            if (fsync(copy) != 0) *failure = errno;
            ::close(copy);
        },
        [] {});
    aside.Start();
    do {
        if (!waiting()) {
            errno = ECANCELED;
            return false;
        }
    } while (!aside.WaitBack(kWaitStep));
    errno = *failure;
    return errno == 0;
}

}  // namespace

ReportFile::~ReportFile() { discard(); }

bool ReportFile::open(const std::string& path, const char* mode) {
    discard();
    struct stat info {};
    const bool exists = lstat(path.c_str(), &info) == 0;
    errno = 0;
    // Devices and pipes cannot be replaced; a folder fails here as before.
    if (exists && !S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) {
        file_ = fopen(path.c_str(), mode);
        path_ = path;
        return file_ != nullptr || fail();
    }
    if (!replacing_.Open(path.c_str(), mode)) return fail();
    file_ = replacing_.File();
    path_ = replacing_.Path();
    return true;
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

bool ReportFile::close(const Waiting& waiting) {
    if (file_ == nullptr) return false;
    const bool ok = check();
    if (file_ == replacing_.File()) return closeReplacing(ok, waiting);
    errno = 0;
    const bool closed = fclose(file_) == 0 || fail();
    file_ = nullptr;
    return ok && closed;
}

bool ReportFile::closeReplacing(bool ok, const Waiting& waiting) {
    errno = 0;
    // On the disk before it replaces the old report.
    if (ok && !SyncToDisk(fileno(file_), waiting)) ok = fail();
    file_ = nullptr;
    if (!ok) {
        replacing_.Discard();
        return false;
    }
    return replacing_.Commit() || fail();
}

void ReportFile::discard() {
    if (file_ != nullptr && file_ != replacing_.File()) fclose(file_);
    file_ = nullptr;
    replacing_.Discard();
}
