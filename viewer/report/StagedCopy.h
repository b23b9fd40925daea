#pragma once

#include <QString>
#include <functional>
#include <memory>

class QFileDevice;
class QTemporaryFile;

// The new bytes of a file that may be written but not replaced, as its
// folder takes no new file: they are staged in a temporary file and copied
// into the file only once complete, so that a stop or a failure before that
// leaves the old bytes. Room for the new bytes is taken before the first
// old byte is written over, and the old bytes are kept aside during the
// copy and put back when it fails.
class StagedCopy {
public:
    StagedCopy();
    // The staged bytes go with the object.
    ~StagedCopy();
    StagedCopy(const StagedCopy&) = delete;
    StagedCopy& operator=(const StagedCopy&) = delete;

    // Opens the file, which must exist, and a staged file in the temporary
    // folder; false with errno set.
    bool open(const QString& target);
    // Where the writers write.
    QFileDevice& staging();
    // Copies the staged bytes into the file, on a thread of its own: waiting
    // is asked meanwhile. False from it, while the old bytes are still whole,
    // stops the copy (errno ECANCELED); once they are being written over, the
    // copy goes on to the end, or puts them back, and a stop waits only for
    // that, not for the disk's sync after it. False with errno set when the
    // copy failed.
    bool commit(const std::function<bool()>& waiting);
    // The file that holds the old bytes where a failed copy could not put
    // them back; empty otherwise.
    const QString& keptOld() const { return keptOld_; }

private:
    struct Copy;

    std::unique_ptr<QTemporaryFile> staged_;
    int target_ = -1;
    QString keptOld_;
};
