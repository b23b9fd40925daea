#include "report/ReportFile.h"

#include <cerrno>

ReportFile::~ReportFile() {
    if (file_ != nullptr) fclose(file_);
}

bool ReportFile::open(const std::string& path, const char* mode) {
    errno = 0;
    file_ = fopen(path.c_str(), mode);
    return file_ != nullptr || fail();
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
    if (fclose(file_) != 0) ok = fail();
    file_ = nullptr;
    return ok;
}
