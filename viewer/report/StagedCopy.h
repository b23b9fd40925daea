#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "report/FileFailure.h"

class QFileDevice;
class QTemporaryFile;

// The new bytes of a file that may be written but not replaced, as its
// folder takes no new file: they are staged in a temporary file and copied
// into the file only once complete, so that a stop or a failure before that
// leaves the old bytes. The old bytes are first kept aside in a named file
// of the temporary folder, which is on the disk before the first old byte is
// written over and goes only once the new bytes are, so that a crash or a
// kill leaves them there. Room for the new bytes is taken before the first
// old byte is written over, and the bytes written over are put back when the
// copy fails.
class StagedCopy {
public:
    StagedCopy();
    // The staged bytes go with the object.
    ~StagedCopy();
    StagedCopy(const StagedCopy&) = delete;
    StagedCopy& operator=(const StagedCopy&) = delete;

    // Opens the file, which must exist, and a staged file in the temporary
    // folder; false with errno set and failure() telling which failed.
    bool open(const QString& target);
    // Where the writers write.
    QFileDevice& staging();

    // Told, while a copy that a stop came too late for goes on, how many of
    // its bytes are in the file.
    using Finishing = std::function<void(qint64 copied, qint64 total)>;
    // Copies the staged bytes into the file, on a thread of its own: waiting
    // is asked meanwhile, and takes the events. False from it, while the old
    // bytes are still whole, stops the copy (errno ECANCELED); once they are
    // being written over, the copy goes on to its end, or puts them back,
    // and finishing is told its progress until then. False with errno set
    // when the copy failed.
    bool commit(const std::function<bool()>& waiting, const Finishing& finishing);

    FileFailure failure() const { return failure_; }
    // A stop came while the old bytes were being written over.
    bool stoppedInCopy() const { return stoppedInCopy_; }
    // The copy failed after it had written over old bytes, which are back.
    bool putBack() const { return putBack_; }
    // The file that holds the old bytes where a failed copy could not put
    // them back; empty otherwise.
    const QString& keptOld() const { return keptOld_; }

    // Copies of this process that write over a file now.
    static int Replacing();

private:
    struct Copy;

    std::unique_ptr<QTemporaryFile> staged_;
    QString target_;
    int fd_ = -1;
    FileFailure failure_ = FileFailure::File;
    bool stoppedInCopy_ = false;
    bool putBack_ = false;
    QString keptOld_;
};
