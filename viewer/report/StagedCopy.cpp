#include "report/StagedCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

#include "sources/WorkAside.h"

namespace {

constexpr std::chrono::milliseconds kWaitStep{40};
constexpr size_t kPieceBytes = 256 * 1024;
// Of the file's own name in the name of its old bytes' copy: with the rest,
// within the 255 bytes a name may have.
constexpr int kNamePartBytes = 200;

std::atomic<int> replacing{0};

// The copy of the old bytes is named after the file, so that one left by a
// crash tells whose bytes it holds. It is made under this name with kPart
// after it, which it loses once whole.
constexpr char kPart[] = ".part";

std::string AsideTemplate(const QString& target) {
    const QByteArray name = QFile::encodeName(QFileInfo(target).fileName()).left(kNamePartBytes);
    return (QFile::encodeName(QDir::tempPath()) + "/sorvi-old-" + name + "-XXXXXX" + kPart).toStdString();
}

off_t SizeOf(int fd) {
    struct stat info {};
    return fstat(fd, &info) == 0 ? info.st_size : -1;
}

bool SyncFolder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    errno = error;
    return synced;
}

bool NoRoom(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

// Why a copy of bytes ended.
enum class CopyEnd { Done, Stopped, ReadFailed, WriteFailed };

// Before each piece is written: false stops the copy.
using BeforePiece = std::function<bool(off_t at, size_t length)>;

bool WriteAll(int fd, const char* data, size_t length, off_t at) {
    while (length > 0) {
        const ssize_t written = pwrite(fd, data, length, at);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            if (written == 0) errno = EIO;
            return false;
        }
        data += written;
        length -= static_cast<size_t>(written);
        at += written;
    }
    return true;
}

// The bytes from begin to end of from into the same places of to; errno set
// where it failed.
CopyEnd CopyBytes(int from, int to, off_t begin, off_t end, const BeforePiece& before) {
    std::vector<char> piece(kPieceBytes);
    for (off_t at = begin; at < end;) {
        const ssize_t read = pread(from, piece.data(), std::min<off_t>(piece.size(), end - at), at);
        if (read < 0 && errno == EINTR) continue;
        if (read <= 0) {
            if (read == 0) errno = EIO;  // shorter than its size said
            return CopyEnd::ReadFailed;
        }
        if (before && !before(at, static_cast<size_t>(read))) {
            errno = ECANCELED;
            return CopyEnd::Stopped;
        }
        if (!WriteAll(to, piece.data(), static_cast<size_t>(read), at)) return CopyEnd::WriteFailed;
        at += read;
    }
    return CopyEnd::Done;
}

// The first length bytes of from into to, which is as long already: only
// where from holds data, so that the holes of a sparse file take no room.
CopyEnd CopyData(int from, int to, off_t length, const BeforePiece& before) {
    for (off_t at = 0; at < length;) {
        const off_t data = lseek(from, at, SEEK_DATA);
        if (data < 0 && errno == ENXIO) return CopyEnd::Done;  // holes to the end
        if (data < 0) return CopyBytes(from, to, at, length, before);
        off_t hole = lseek(from, data, SEEK_HOLE);
        if (hole < 0) hole = length;
        const CopyEnd end = CopyBytes(from, to, data, std::min(hole, length), before);
        if (end != CopyEnd::Done) return end;
        at = hole;
    }
    return CopyEnd::Done;
}

}  // namespace

// What the copy's thread uses, held by it and by the job that waits for it.
struct StagedCopy::Copy {
    Copy(int target, int staged, std::string asideTemplate)
        : target(target), staged(staged), asidePath(std::move(asideTemplate)) {}
    ~Copy() {
        ::close(target);
        ::close(staged);
    }
    Copy(const Copy&) = delete;
    Copy& operator=(const Copy&) = delete;

    void Run() {
        oldSize = SizeOf(target);
        newSize = SizeOf(staged);
        if (oldSize < 0 || newSize < 0) {
            Fail(FileFailure::File);
            return;
        }
        if (!KeepOld() || !StartReplacing()) return;
        Replace();
        --replacing;
    }

    // The old bytes in a named file of the temporary folder, on the disk
    // with its name before any of them is written over; the name comes once
    // the copy is whole.
    bool KeepOld() {
        aside = mkostemps(asidePath.data(), static_cast<int>(sizeof kPart - 1), O_CLOEXEC);
        if (aside < 0) return Fail(FileFailure::TemporaryFolder);
        const CopyEnd end = ftruncate(aside, oldSize) != 0
                                ? CopyEnd::WriteFailed
                                : CopyData(target, aside, oldSize, [this](off_t, size_t) { return !stop.load(); });
        if (end == CopyEnd::Done && fsync(aside) == 0 && NameWhole() && SyncFolder(QDir::tempPath())) return true;
        const bool asideFailed = end == CopyEnd::Done || end == CopyEnd::WriteFailed;
        Fail(asideFailed ? FileFailure::TemporaryFolder : FileFailure::File);
        DropAside();
        return false;
    }

    bool NameWhole() {
        std::string whole = asidePath.substr(0, asidePath.size() - (sizeof kPart - 1));
        if (rename(asidePath.c_str(), whole.c_str()) != 0) return false;
        asidePath = std::move(whole);
        return true;
    }

    bool StartReplacing() {
        if (stop) {
            DropAside();
            errno = ECANCELED;
            return Fail(FileFailure::File);
        }
        ++replacing;
        replaced = true;
        return true;
    }

    void Replace() {
        // A full disk shows here, before any old byte is written over.
        const int reserved = newSize > 0 ? posix_fallocate(target, 0, newSize) : 0;
        if (reserved != 0) {
            if (SizeOf(target) != oldSize) ftruncate(target, oldSize);
            errno = reserved;
            Fail(NoRoom(reserved) ? FileFailure::NoRoom : FileFailure::File);
            DropAside();
            return;
        }
        const CopyEnd end = CopyBytes(staged, target, 0, newSize, [this](off_t at, size_t length) {
            Overwrite(at + static_cast<off_t>(length));
            return true;
        });
        if (end == CopyEnd::Done && Truncate() && fsync(target) == 0) {
            copied = newSize;
            DropAside();
            return;
        }
        // The staged bytes are read from the temporary folder.
        Fail(end == CopyEnd::ReadFailed ? FileFailure::TemporaryFolder : FileFailure::File);
        putBack = PutBack();
        if (putBack) {
            DropAside();
        } else {
            kept = QFile::decodeName(asidePath.c_str());  // the copy of the old bytes stays
        }
    }

    // The old bytes up to end are about to be written over.
    void Overwrite(off_t end) {
        overwritten = std::max(overwritten, end);
        copied = std::min(end, newSize);
    }

    bool Truncate() {
        Overwrite(oldSize);  // a shorter file loses the old bytes past its end
        return ftruncate(target, newSize) == 0;
    }

    // Only the old bytes written over go back, the file's holes staying holes.
    bool PutBack() {
        return CopyBytes(aside, target, 0, std::min(overwritten, oldSize), {}) == CopyEnd::Done &&
               ftruncate(target, oldSize) == 0 && fsync(target) == 0;
    }

    void DropAside() {
        if (aside < 0) return;
        unlink(asidePath.c_str());
        ::close(aside);
        aside = -1;
    }

    bool Fail(FileFailure what) {
        error = errno != 0 ? errno : EIO;
        failure = what;
        return false;
    }

    const int target;
    const int staged;
    std::string asidePath;
    int aside = -1;
    off_t oldSize = 0;
    off_t newSize = 0;
    off_t overwritten = 0;  // the old bytes before this offset may be written over
    std::atomic<bool> stop{false};
    std::atomic<off_t> copied{0};
    std::atomic<bool> replaced{false};  // the old bytes are being written over
    // Read once the thread is back.
    int error = 0;
    FileFailure failure = FileFailure::File;
    bool putBack = false;
    QString kept;
};

StagedCopy::StagedCopy() = default;

StagedCopy::~StagedCopy() {
    if (fd_ >= 0) ::close(fd_);
}

int StagedCopy::Replacing() { return replacing.load(); }

// A file replaced in place is read too: its old bytes are kept aside.
bool StagedCopy::open(const QString& target) {
    target_ = target;
    failure_ = FileFailure::File;
    fd_ = ::open(QFile::encodeName(target).constData(), O_RDWR | O_CLOEXEC);
    if (fd_ < 0) {
        const int error = errno;
        if (error == EACCES && access(QFile::encodeName(target).constData(), W_OK) == 0)
            failure_ = FileFailure::Unreadable;
        errno = error;
        return false;
    }
    staged_ = std::make_unique<QTemporaryFile>(QDir::tempPath() + "/sorvi-report-XXXXXX");
    errno = 0;
    if (staged_->open()) return true;
    failure_ = FileFailure::TemporaryFolder;
    if (errno == 0) errno = EIO;
    return false;
}

QFileDevice& StagedCopy::staging() { return *staged_; }

bool StagedCopy::commit(const std::function<bool()>& waiting, const Finishing& finishing) {
    failure_ = FileFailure::File;
    if (waiting && !waiting()) {
        errno = ECANCELED;
        return false;
    }
    const int target = dup(fd_);
    const int staged = target >= 0 ? dup(staged_->handle()) : -1;
    if (staged < 0) {
        if (target >= 0) ::close(target);
        return false;
    }
    auto copy = std::make_shared<Copy>(target, staged, AsideTemplate(target_));
    WorkAside aside([copy] { copy->Run(); }, {});
    aside.Start();
    const qint64 total = staged_->size();
    while (!aside.WaitBack(kWaitStep)) {
        // Asked all along, for the events it takes.
        if (waiting && !waiting()) copy->stop = true;
        if (copy->stop && copy->replaced && finishing) finishing(copy->copied, total);
    }
    stoppedInCopy_ = copy->stop && copy->replaced;
    failure_ = copy->failure;
    putBack_ = copy->putBack;
    keptOld_ = copy->kept;
    errno = copy->error;
    return errno == 0;
}
