#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

// Sets or clears the immutable flag of a file or folder; false when the
// process may not (only root may).
inline bool SetImmutable(const std::string& path, bool immutable) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) return false;
    int flags = 0;
    bool set = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (set) {
        flags = immutable ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        set = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return set;
}

// A folder in which no new file can be made, while its files may still be
// written: immutable for root (EPERM), read-only for a user (EACCES).
class RefusingFolder {
public:
    explicit RefusingFolder(const std::string& path) : path_(path) {
        if (geteuid() == 0) {
            immutable_ = SetImmutable(path, true);
        } else {
            chmod(path.c_str(), 0555);
        }
        const std::string probe = path + "/probe";
        const int made = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        refuses_ = made < 0;
        if (made >= 0) {
            ::close(made);
            unlink(probe.c_str());
        }
    }
    ~RefusingFolder() {
        if (immutable_) SetImmutable(path_, false);
        chmod(path_.c_str(), 0755);
    }
    bool refuses() const { return refuses_; }

private:
    std::string path_;
    bool immutable_ = false;
    bool refuses_ = false;
};

