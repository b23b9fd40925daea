#include "report/StagedCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

#include "sources/WorkAside.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds kWaitStep{40};
constexpr size_t kPieceBytes = 256 * 1024;

std::atomic<int> replacing{0};

off_t SizeOf(int fd) {
    struct stat info {};
    return fstat(fd, &info) == 0 ? info.st_size : -1;
}

// What a refused reservation of room for the new bytes was.
FileFailure RoomFailure(int error) {
    if (error == ENOSPC || error == EDQUOT) return FileFailure::NoRoom;
    return error == EFBIG ? FileFailure::TooLarge : FileFailure::File;
}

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
// Its source is the staged new bytes, or the kept old ones to put back.
struct StagedCopy::Copy {
    Copy(int target, int source, FileFailure sourceFailure)
        : target(target), source(source), sourceFailure(sourceFailure) {}
    ~Copy() {
        ::close(target);
        ::close(source);
    }
    Copy(const Copy&) = delete;
    Copy& operator=(const Copy&) = delete;

    // The old bytes are kept aside first, unless old holds them already.
    void Run(const std::string& file) {
        oldSize = SizeOf(target);
        newSize = SizeOf(source);
        if (oldSize < 0 || newSize < 0) {
            Fail(FileFailure::File);
            return;
        }
        keptHere = !file.empty();
        if ((keptHere && !KeepOld(file)) || !StartReplacing()) return;
        Replace();
        --replacing;
    }

    // The old bytes in a copy of the user's folder, on the disk with its
    // name before any of them is written over; the name comes once the copy
    // is whole.
    bool KeepOld(const std::string& file) {
        if (!old.make(file)) return Fail(FileFailure::KeptFolder);
        const CopyEnd end = ftruncate(old.fd(), oldSize) != 0
                                ? CopyEnd::WriteFailed
                                : CopyData(target, old.fd(), oldSize, [this](off_t, size_t) { return !stop.load(); });
        if (end == CopyEnd::Done && fsync(old.fd()) == 0 && old.nameWhole()) return true;
        const bool keptFailed = end == CopyEnd::Done || end == CopyEnd::WriteFailed;
        Fail(keptFailed ? FileFailure::KeptFolder : FileFailure::File);
        old.drop();
        return false;
    }

    bool StartReplacing() {
        if (stop && keptHere) {
            old.drop();
            errno = ECANCELED;
            return Fail(FileFailure::File);
        }
        keptIn = QFile::decodeName(old.path().c_str());
        Moved();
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
            Fail(RoomFailure(reserved));
            LetGoOfOld(true);
            return;
        }
        const CopyEnd end = CopyBytes(source, target, 0, newSize, [this](off_t at, size_t length) {
            overwritten = std::max(overwritten, at + static_cast<off_t>(length));
            copied = at;
            Moved();
            return true;
        });
        if (end == CopyEnd::Done) {
            copied = newSize;
            Moved();
        }
        if (end == CopyEnd::Done && Truncate() && fsync(target) == 0) {
            old.drop();
            return;
        }
        Fail(end == CopyEnd::ReadFailed ? sourceFailure : FileFailure::File);
        // Old bytes put back from the copy that was just read would only be read again.
        putBack = keptHere && PutBack();
        LetGoOfOld(putBack);
    }

    bool Truncate() {
        overwritten = std::max(overwritten, oldSize);  // a shorter file loses the old bytes past its end
        return ftruncate(target, newSize) == 0;
    }

    // Only the old bytes written over go back, the file's holes staying holes.
    bool PutBack() {
        return CopyBytes(old.fd(), target, 0, std::min(overwritten, oldSize), {}) == CopyEnd::Done &&
               ftruncate(target, oldSize) == 0 && fsync(target) == 0;
    }

    // After a failure: the copy of the old bytes goes where the file holds
    // them as this run found them; otherwise it stays, and is named.
    void LetGoOfOld(bool fileAsFound) {
        if (fileAsFound && keptHere) {
            old.drop();
        } else {
            kept = QFile::decodeName(old.path().c_str());
        }
    }

    void Moved() { lastMove = Clock::now().time_since_epoch().count(); }

    Progress Now() const {
        Progress now;
        now.copied = copied;
        now.total = newSize;
        now.stopped = stop;
        now.still = Clock::now() - Clock::time_point(Clock::duration(lastMove.load()));
        now.keptIn = keptIn;
        return now;
    }

    bool Fail(FileFailure what) {
        error = errno != 0 ? errno : EIO;
        failure = what;
        return false;
    }

    const int target;
    int source;  // read from, as the target is written
    const FileFailure sourceFailure;  // what a failed read of the source is a failure of
    KeptOldBytes old;
    bool keptHere = false;  // old was made by this copy
    off_t oldSize = 0;
    off_t newSize = 0;
    off_t overwritten = 0;  // the old bytes before this offset may be written over
    std::atomic<bool> stop{false};
    std::atomic<off_t> copied{0};
    std::atomic<Clock::rep> lastMove{0};
    std::atomic<bool> replaced{false};  // the old bytes are being written over; keptIn is set
    QString keptIn;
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

QString StagedCopy::temporaryFolder() {
    const QString set = qEnvironmentVariable("TMPDIR");
    return set.isEmpty() ? QStringLiteral("/tmp") : QDir::cleanPath(set);
}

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
    staged_ = std::make_unique<QTemporaryFile>(temporaryFolder() + "/sorvi-report-XXXXXX");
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
    auto copy = std::make_shared<Copy>(target, staged, FileFailure::TemporaryFolder);
    const std::string file = QFile::encodeName(target_).toStdString();
    return run(copy, [copy, file] { copy->Run(file); }, waiting, finishing);
}

// The file is written in place: its folder may take no new file. A link in
// its place is not followed.
bool StagedCopy::putBack(const KeptOldBytes::Left& left, const std::function<bool()>& waiting,
                         const Finishing& finishing) {
    target_ = QFile::decodeName(left.file.c_str());
    failure_ = FileFailure::File;
    const int target = ::open(left.file.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (target < 0) return false;
    auto copy = std::make_shared<Copy>(target, -1, FileFailure::KeptFolder);
    if (!copy->old.take(left)) {
        failure_ = FileFailure::KeptFolder;
        return false;
    }
    copy->source = dup(copy->old.fd());
    return run(copy, [copy] { copy->Run({}); }, waiting, finishing);
}

bool StagedCopy::run(const std::shared_ptr<Copy>& copy, const std::function<void()>& work,
                     const std::function<bool()>& waiting, const Finishing& finishing) {
    WorkAside aside(work, {});
    aside.Start();
    while (!aside.WaitBack(kWaitStep)) {
        // Asked all along, for the events it takes.
        if (waiting && !waiting()) copy->stop = true;
        if (copy->replaced && finishing) finishing(copy->Now());
    }
    stoppedInCopy_ = copy->stop && copy->replaced;
    failure_ = copy->failure;
    oldBytesPutBack_ = copy->putBack;
    keptOld_ = copy->kept;
    errno = copy->error;
    return errno == 0;
}
