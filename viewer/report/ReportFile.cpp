#include "report/ReportFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QSaveFile>
#include <atomic>
#include <cerrno>
#include <chrono>

#include "foundation/FileAccess.h"
#include "foundation/PathFunctions.h"
#include "report/CopyProgress.h"
#include "report/StagedCopy.h"
#include "sources/WorkAside.h"

namespace {

constexpr std::chrono::milliseconds kSyncWaitStep{40};

QByteArray LocalName(const QString& name) { return QFile::encodeName(name); }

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
    } while (!aside.WaitBack(kSyncWaitStep));
    errno = *failure;
    return errno == 0;
}

// The folder of the file refuses a new file: a user may not write it
// (EACCES), or nobody may, root included (EPERM: immutable).
bool FolderRefuses(const QString& target) {
    return access(LocalName(QFileInfo(target).absolutePath()).constData(), W_OK) != 0 &&
           (errno == EACCES || errno == EPERM);
}

}  // namespace

// What every writer writes through: the writes go to the file, and the
// first failure's errno is kept, with what failed.
class ReportFile::Output : public QIODevice {
public:
    Output(QIODevice& file, int& error, FileFailure& failure, FileFailure failing)
        : file(file), error(error), failure(failure), failing(failing) {
        open(QIODevice::WriteOnly);
    }

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override {
        if (error != 0) return -1;
        errno = 0;
        // A short write is a failure too: the toolkit's file reports only
        // the write that failed outright.
        if (file.write(data, length) == length) return length;
        error = errno != 0 ? errno : EIO;
        failure = failing;
        return -1;
    }

private:
    QIODevice& file;
    int& error;
    FileFailure& failure;
    const FileFailure failing;  // what a failed write is a failure of
};

ReportFile::ReportFile(QWidget* window) : window_(window) {}

ReportFile::~ReportFile() { discard(); }

bool ReportFile::open(const QString& name) {
    discard();
    error_ = 0;
    failure_ = FileFailure::File;
    stoppedInCopy_ = false;
    oldBytesPutBack_ = false;
    keptOld_.clear();
    std::string followed;
    PathRefusal refusal = PathRefusal::None;
    if (!FollowLinks(LocalName(name).toStdString(), followed, refusal)) return refused(refusal);
    const QString target = QFile::decodeName(followed.c_str());
    target_ = target;
    struct stat old {};
    const bool exists = stat(LocalName(target).constData(), &old) == 0;
    // Devices and pipes cannot be replaced; a folder fails here.
    if (exists && !S_ISREG(old.st_mode)) return openDirect(target);
    if (openReplacing(target, exists ? &old : nullptr)) return true;
    if (!exists || !FolderRefuses(target) || access(LocalName(target).constData(), W_OK) != 0) return false;
    error_ = 0;
    return openStaged(target);
}

bool ReportFile::openReplacing(const QString& target, const struct stat* old) {
    auto file = std::make_unique<QSaveFile>(target);
    errno = 0;
    if (!file->open(QIODevice::WriteOnly)) return fail();
    errno = 0;
    // A new file gets what its folder gives, as the toolkit made it.
    if (old != nullptr && !KeepFileAccess(file->handle(), LocalName(target).constData(), *old)) return fail();
    file_ = std::move(file);
    return attach(*file_, Way::Replacing);
}

bool ReportFile::openStaged(const QString& target) {
    auto staged = std::make_unique<StagedCopy>();
    errno = 0;
    if (!staged->open(target)) {
        fail();
        failure_ = staged->failure();
        return false;
    }
    staged_ = std::move(staged);
    return attach(staged_->staging(), Way::Staged);
}

bool ReportFile::openDirect(const QString& target) {
    auto file = std::make_unique<QFile>(target);
    errno = 0;
    if (!file->open(QIODevice::WriteOnly)) return fail();
    file_ = std::move(file);
    return attach(*file_, Way::Direct);
}

bool ReportFile::attach(QFileDevice& file, Way way) {
    written_ = &file;
    way_ = way;
    struct stat info {};
    // The staged bytes need no sync: the copy syncs the file itself.
    regular_ = way != Way::Staged && fstat(file.handle(), &info) == 0 && S_ISREG(info.st_mode);
    // The staged bytes are written to the temporary folder.
    output_ = std::make_unique<Output>(file, error_, failure_,
                                       way == Way::Staged ? FileFailure::TemporaryFolder : FileFailure::File);
    cookie_io_functions_t calls{};
    calls.write = [](void* output, const char* data, size_t size) -> ssize_t {
        const qint64 written = static_cast<Output*>(output)->write(data, static_cast<qint64>(size));
        return written > 0 ? written : 0;  // short: the stream's error
    };
    errno = 0;
    stream_ = fopencookie(output_.get(), "w", calls);
    if (stream_ != nullptr) return true;
    fail();
    discard();
    return false;
}

bool ReportFile::refused(PathRefusal refusal) {
    fail();
    if (refusal == PathRefusal::ForeignLink) failure_ = FileFailure::ForeignLink;
    if (refusal == PathRefusal::ForeignFile) failure_ = FileFailure::ForeignFile;
    return false;
}

bool ReportFile::fail() {
    if (error_ != 0) return false;
    // A failure found late may have no errno left behind.
    error_ = errno != 0 ? errno : EIO;
    failure_ = way_ == Way::Staged ? FileFailure::TemporaryFolder : FileFailure::File;
    return false;
}

QIODevice& ReportFile::device() { return *output_; }

bool ReportFile::write(const char* data, size_t length) {
    if (stream_ == nullptr) return false;
    errno = 0;
    return fwrite(data, 1, length, stream_) == length || fail();
}

bool ReportFile::check() {
    if (stream_ == nullptr) return false;
    errno = 0;
    if (fflush(stream_) != 0 || ferror(stream_)) return fail();
    errno = 0;
    // The device's own buffer goes out too: a full disk shows here.
    if (!written_->flush()) return fail();
    return error_ == 0;
}

bool ReportFile::close(const Waiting& waiting, const Replacing& replacing) {
    if (stream_ == nullptr) return false;
    bool ok = check();
    errno = 0;
    // On the disk before it replaces the old file.
    if (ok && regular_ && !SyncToDisk(written_->handle(), waiting)) ok = fail();
    if (ok) ok = closeFile(waiting, replacing);
    discard();
    return ok;
}

bool ReportFile::closeFile(const Waiting& waiting, const Replacing& replacing) {
    fclose(stream_);  // empty: check() flushed it
    stream_ = nullptr;
    errno = 0;
    switch (way_) {
    case Way::Replacing:
        return static_cast<QSaveFile&>(*file_).commit() || fail();
    case Way::Staged:
        return commitStaged(waiting, replacing);
    case Way::Direct:
        break;
    }
    file_->close();
    return file_->error() == QFileDevice::NoError || fail();
}

// The copy's window names the file from the first old byte written over;
// a stop that comes meanwhile waits for the copy.
bool ReportFile::commitStaged(const Waiting& waiting, const Replacing& replacing) {
    CopyProgress progress(window_, target_);
    bool told = false;
    const bool copied = staged_->commit(waiting, [&](const StagedCopy::Progress& now) {
        if (!told && replacing) replacing();
        told = true;
        progress.show(now);
    });
    stoppedInCopy_ = staged_->stoppedInCopy();
    if (copied) return true;
    error_ = errno != 0 ? errno : EIO;
    failure_ = staged_->failure();
    oldBytesPutBack_ = staged_->oldBytesPutBack();
    keptOld_ = staged_->keptOld();
    return false;
}

void ReportFile::discard() {
    if (stream_ != nullptr) fclose(stream_);
    stream_ = nullptr;
    // An open new file is removed with its object.
    if (way_ == Way::Replacing && file_) static_cast<QSaveFile&>(*file_).cancelWriting();
    output_.reset();
    written_ = nullptr;
    file_.reset();
    staged_.reset();
    way_ = Way::Direct;
    regular_ = false;
}
