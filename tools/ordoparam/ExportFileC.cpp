#include "ExportFileC.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace {

mode_t CreationMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

ExportFileC::~ExportFileC() { Discard(); }

bool ExportFileC::Open(const StringC& name) {
    Discard();
    name_ = name;
    if (name.Length() == 0) {
        out_ = stdout;
        return true;
    }
    struct stat info {};
    const bool exists = lstat(name.CStr(), &info) == 0;
    // Devices, pipes and links are written through, as before.
    if (exists && !S_ISREG(info.st_mode)) {
        out_ = fopen(name.CStr(), "w");
        return out_ != nullptr;
    }
    // A file that may not be written is refused, as its open was.
    if (exists && access(name.CStr(), W_OK) != 0) return false;
    const mode_t mode = exists ? info.st_mode & 07777 : CreationMode();
    StringC pattern = name + StringC(".XXXXXX");
    std::vector<char> path(pattern.CStr(), pattern.CStr() + pattern.Length() + 1);
    const int fd = mkstemp(path.data());
    if (fd < 0) return false;
    temporary_ = path.data();
    out_ = fchmod(fd, mode) == 0 ? fdopen(fd, "w") : nullptr;
    if (out_ != nullptr) return true;
    close(fd);
    Discard();
    return false;
}

long ExportFileC::Mark() const { return temporary_.Length() > 0 && out_ != nullptr ? ftell(out_) : -1; }

bool ExportFileC::Rewind(long mark) {
    return mark >= 0 && out_ != nullptr && fflush(out_) == 0 && ftruncate(fileno(out_), mark) == 0 &&
           fseek(out_, mark, SEEK_SET) == 0;
}

bool ExportFileC::Commit() {
    if (out_ == nullptr) return false;
    if (out_ == stdout) {
        out_ = nullptr;
        return fflush(stdout) == 0 && ferror(stdout) == 0;
    }
    const bool written = fflush(out_) == 0 && ferror(out_) == 0;
    const bool closed = fclose(out_) == 0;
    out_ = nullptr;
    if (!written || !closed) {
        Discard();
        return false;
    }
    if (temporary_.Length() == 0) return true;
    if (rename(temporary_.CStr(), name_.CStr()) != 0) {
        Discard();
        return false;
    }
    temporary_ = StringC();
    return true;
}

void ExportFileC::Discard() {
    if (out_ != nullptr && out_ != stdout) fclose(out_);
    out_ = nullptr;
    if (temporary_.Length() > 0) unlink(temporary_.CStr());
    temporary_ = StringC();
}
