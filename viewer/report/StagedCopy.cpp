#include "report/StagedCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <vector>

#include "sources/WorkAside.h"

namespace {

constexpr std::chrono::milliseconds kWaitStep{40};
constexpr size_t kPieceBytes = 256 * 1024;

QString TemporaryName(const char* what) { return QDir::tempPath() + "/sorvi-" + what + "-XXXXXX"; }

off_t SizeOf(int fd) {
    struct stat info {};
    return fstat(fd, &info) == 0 ? info.st_size : -1;
}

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

// The first length bytes of from into to, from their starts; stop is asked
// before each piece. False with errno set.
bool CopyBytes(int from, int to, off_t length, const std::atomic<bool>* stop = nullptr) {
    std::vector<char> piece(kPieceBytes);
    for (off_t at = 0; at < length;) {
        if (stop != nullptr && stop->load()) {
            errno = ECANCELED;
            return false;
        }
        const ssize_t read = pread(from, piece.data(), std::min<off_t>(piece.size(), length - at), at);
        if (read < 0 && errno == EINTR) continue;
        if (read <= 0) {
            if (read == 0) errno = EIO;  // shorter than its size said
            return false;
        }
        if (!WriteAll(to, piece.data(), static_cast<size_t>(read), at)) return false;
        at += read;
    }
    return true;
}

}  // namespace

// What the copy's thread uses, held by it and by the job that waits for it:
// a job that stops waiting leaves the thread to end by itself.
struct StagedCopy::Copy {
    enum class Phase { KeepingOld, Replacing, Syncing };

    Copy(int target, int staged) : target(target), staged(staged) {}
    ~Copy() {
        if (target >= 0) ::close(target);
        if (staged >= 0) ::close(staged);
    }
    Copy(const Copy&) = delete;
    Copy& operator=(const Copy&) = delete;

    void Run() {
        const off_t oldSize = SizeOf(target);
        const off_t newSize = SizeOf(staged);
        QTemporaryFile old(TemporaryName("old"));
        if (oldSize < 0 || newSize < 0 || !old.open() || !CopyBytes(target, old.handle(), oldSize, &stop)) {
            error = errno != 0 ? errno : EIO;
            return;
        }
        phase = Phase::Replacing;
        // A full disk shows here, before any old byte is written over.
        if (newSize > 0) error = posix_fallocate(target, 0, newSize);
        if (error == 0 && !Replace(newSize)) error = errno != 0 ? errno : EIO;
        if (error == 0) return;
        if (!PutBack(old.handle(), oldSize)) {
            old.setAutoRemove(false);
            kept = old.fileName();
        }
    }

    bool Replace(off_t newSize) {
        if (!CopyBytes(staged, target, newSize) || ftruncate(target, newSize) != 0) return false;
        phase = Phase::Syncing;
        return fsync(target) == 0;
    }

    bool PutBack(int old, off_t oldSize) {
        return CopyBytes(old, target, oldSize) && ftruncate(target, oldSize) == 0 && fsync(target) == 0;
    }

    const int target;
    const int staged;
    std::atomic<bool> stop{false};
    std::atomic<Phase> phase{Phase::KeepingOld};
    int error = 0;  // read once the thread is back
    QString kept;
};

StagedCopy::StagedCopy() = default;

StagedCopy::~StagedCopy() {
    if (target_ >= 0) ::close(target_);
}

bool StagedCopy::open(const QString& target) {
    target_ = ::open(QFile::encodeName(target).constData(), O_RDWR | O_CLOEXEC);
    if (target_ < 0) return false;
    staged_ = std::make_unique<QTemporaryFile>(TemporaryName("report"));
    errno = 0;
    if (staged_->open()) return true;
    if (errno == 0) errno = EIO;
    return false;
}

QFileDevice& StagedCopy::staging() { return *staged_; }

bool StagedCopy::commit(const std::function<bool()>& waiting) {
    if (waiting && !waiting()) {
        errno = ECANCELED;
        return false;
    }
    const int target = dup(target_);
    const int staged = target >= 0 ? dup(staged_->handle()) : -1;
    if (staged < 0) {
        if (target >= 0) ::close(target);
        return false;
    }
    auto copy = std::make_shared<Copy>(target, staged);
    WorkAside aside([copy] { copy->Run(); }, {});
    aside.Start();
    while (!aside.WaitBack(kWaitStep)) {
        if (waiting && !waiting()) copy->stop = true;
        if (copy->stop && copy->phase == Copy::Phase::Syncing) {
            errno = ECANCELED;
            return false;
        }
    }
    keptOld_ = copy->kept;
    errno = copy->error;
    return errno == 0;
}
