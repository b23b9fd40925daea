#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <memory>

#include "report/FileFailure.h"
#include "report/KeptOldBytes.h"

class QFileDevice;
class QTemporaryFile;

// The new bytes of a file that may be written but not replaced, as its
// folder takes no new file: they are staged in the temporary folder and
// copied into the file only once complete, so that a stop or a failure
// before that leaves the old bytes. The old bytes are first kept aside in a
// folder of the user's (KeptOldBytes), on the disk before the first of them
// is written over and gone only once the new bytes are, so that a crash, a
// kill or a power cut leaves them there. Room for the new bytes is taken
// before the first old byte is written over, and the bytes written over are
// put back when the copy fails.
class StagedCopy {
public:
    StagedCopy();
    // The staged bytes go with the object.
    ~StagedCopy();
    StagedCopy(const StagedCopy&) = delete;
    StagedCopy& operator=(const StagedCopy&) = delete;

    // The temporary folder as the user set it: $TMPDIR, else /tmp.
    static QString temporaryFolder();

    // Opens the file, which must exist, and a staged file in the temporary
    // folder; false with errno set and failure() telling which failed.
    bool open(const QString& target);
    // Where the writers write.
    QFileDevice& staging();

    // How a copy that writes over old bytes goes.
    struct Progress {
        qint64 copied = 0;  // of the new bytes, in the file
        qint64 total = 0;
        bool stopped = false;  // a stop came, which waits for the copy
        std::chrono::steady_clock::duration still{};  // since the copy last moved on
        QString keptIn;  // the copy of the old bytes
    };
    // Told from the first old byte written over to the copy's end.
    using Finishing = std::function<void(const Progress&)>;
    // Copies the staged bytes into the file, on a thread of its own: waiting
    // is asked meanwhile, and takes the events. False from it, while the old
    // bytes are still whole, stops the copy (errno ECANCELED); once they are
    // being written over, the copy goes on to its end, or puts them back.
    // False with errno set when the copy failed.
    bool commit(const std::function<bool()>& waiting, const Finishing& finishing);
    // Writes the old bytes that an earlier run kept back over their file, on
    // a thread of its own as commit copies; the copy of them goes once they
    // are on the disk. False with errno set: the copy stays.
    bool putBack(const KeptOldBytes::Left& left, const std::function<bool()>& waiting, const Finishing& finishing);

    FileFailure failure() const { return failure_; }
    // A stop came while the old bytes were being written over.
    bool stoppedInCopy() const { return stoppedInCopy_; }
    // The copy failed after it had written over old bytes, which are back.
    bool oldBytesPutBack() const { return oldBytesPutBack_; }
    // The copy of the old bytes where a failed copy could not put them back
    // (or a put-back failed); empty otherwise.
    const QString& keptOld() const { return keptOld_; }

    // Copies of this process that write over a file now.
    static int Replacing();

private:
    struct Copy;

    // Runs the work of the copy aside, asking waiting and telling finishing meanwhile.
    bool run(const std::shared_ptr<Copy>& copy, const std::function<void()>& work,
             const std::function<bool()>& waiting, const Finishing& finishing);

    std::unique_ptr<QTemporaryFile> staged_;
    QString target_;
    int fd_ = -1;
    FileFailure failure_ = FileFailure::File;
    bool stoppedInCopy_ = false;
    bool oldBytesPutBack_ = false;
    QString keptOld_;
};
