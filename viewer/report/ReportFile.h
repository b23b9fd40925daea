#pragma once

#include <QString>
#include <cstdio>
#include <functional>
#include <memory>

#include "foundation/PathFunctions.h"
#include "report/FileFailure.h"

class QFileDevice;
class StagedCopy;
class QIODevice;
class QWidget;
struct stat;

// The one way of the reports and of a print to a file: a file that keeps the
// error number of its first failure, be it a write, the flush of a buffered
// tail, the sync, the close or putting it in place. A regular file or a new
// name is written as a new file beside it, which takes the name only when
// close() found no failure: the name holds its old file or the whole new one.
// A symbolic link is followed, and its target written; a file replaced keeps
// its mode, ACL and extended attributes and, where the process may, its owner
// and group. In a sticky folder that others may write, a link or a file of
// neither the user nor the folder's owner is refused. Where the folder
// refuses a new file, an existing file that may be written and read gets
// the new bytes once they are complete (StagedCopy); devices and pipes are
// always written directly.
class ReportFile {
public:
    // A copy in place shows its window over the window given.
    explicit ReportFile(QWidget* window = nullptr);
    // Without a successful close() a new file is removed.
    ~ReportFile();

    ReportFile(const ReportFile&) = delete;
    ReportFile& operator=(const ReportFile&) = delete;

    bool open(const QString& name);
    // For writers that take a device (a PDF writer): what they write goes
    // to the file, and its failure is kept.
    QIODevice& device();
    // For writers on stdio: what they write goes to device().
    FILE* stream() const { return stream_; }
    bool write(const char* data, size_t length);
    // Flushes what the writers left buffered and tells whether anything
    // written so far failed.
    bool check();
    // Flush, sync and put the file in place of the name; false when any of
    // them failed or an earlier write did (the name then keeps what it held).
    // The file is brought to the disk on a thread of its own: waiting is
    // asked meanwhile, and before, and false from it leaves the file out of
    // place (error() is ECANCELED). A copy that writes a file over in place
    // shows its own window (CopyProgress) from the first old byte written
    // over, when replacing is told; a stop that comes from then on waits for
    // that copy: stoppedInCopy() then tells it, and the result is the copy's.
    using Waiting = std::function<bool()>;
    using Replacing = std::function<void()>;
    bool close(const Waiting& waiting = {}, const Replacing& replacing = {});

    // Lets go of the file without putting it in place: a new file is
    // removed, and gives back the room it took.
    void discard();

    // errno of the first failure; 0 without one.
    int error() const { return error_; }
    // What failed, with error().
    FileFailure failure() const { return failure_; }
    // A stop came while the file was being written over in place.
    bool stoppedInCopy() const { return stoppedInCopy_; }
    // A copy in place failed after it had written over old bytes, which are back.
    bool oldBytesPutBack() const { return oldBytesPutBack_; }
    // Where the old bytes of a file written in place are kept, when a failed
    // copy could not put them back; empty otherwise.
    const QString& keptOld() const { return keptOld_; }

private:
    class Output;

    // How file_ reaches the name.
    enum class Way {
        Direct,     // file_ is the name's own file
        Replacing,  // file_ is a new file beside the name, which takes its place
        Staged,     // file_ is staged_'s, copied into the name's own file
    };

    bool openReplacing(const QString& target, const struct stat* old);
    bool openStaged(const QString& target);
    bool openDirect(const QString& target);
    bool attach(QFileDevice& file, Way way);
    bool fail();
    bool refused(PathRefusal refusal);
    bool closeFile(const Waiting& waiting, const Replacing& replacing);
    bool commitStaged(const Waiting& waiting, const Replacing& replacing);

    QWidget* const window_;
    std::unique_ptr<QFileDevice> file_;  // of the Direct and Replacing ways
    std::unique_ptr<StagedCopy> staged_;
    QFileDevice* written_ = nullptr;     // what the writers' bytes go to
    std::unique_ptr<Output> output_;
    FILE* stream_ = nullptr;
    Way way_ = Way::Direct;
    bool regular_ = false;  // written_ is a regular file, which a sync brings to the disk
    QString target_;        // the file that the name stands for
    int error_ = 0;
    FileFailure failure_ = FileFailure::File;
    bool stoppedInCopy_ = false;
    bool oldBytesPutBack_ = false;
    QString keptOld_;
};
