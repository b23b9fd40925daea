#pragma once

#include <QString>
#include <cstdio>
#include <functional>
#include <memory>

class QFileDevice;
class QIODevice;
struct stat;

// The one way of the reports and of a print to a file: a file that keeps the
// error number of its first failure, be it a write, the flush of a buffered
// tail, the sync, the close or putting it in place. A regular file or a new
// name is written as a new file beside it, which takes the name only when
// close() found no failure: the name holds its old file or the whole new one.
// A symbolic link is followed, and its target written; a file replaced keeps
// its mode and, where the process may, its owner and group. Where the folder
// refuses a new file, an existing file that may be written is written in
// place; devices and pipes are always written directly.
class ReportFile {
public:
    ReportFile();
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
    // place (error() is ECANCELED).
    using Waiting = std::function<bool()>;
    bool close(const Waiting& waiting = {});

    // errno of the first failure; 0 without one.
    int error() const { return error_; }

private:
    class Output;

    bool openReplacing(const QString& target, const struct stat* old);
    bool openInPlace(const QString& target);
    bool attach(std::unique_ptr<QFileDevice> file);
    bool fail();
    bool closeFile();
    void discard();

    std::unique_ptr<QFileDevice> file_;
    std::unique_ptr<Output> output_;
    FILE* stream_ = nullptr;
    bool replacing_ = false;  // file_ is a new file beside the name
    bool regular_ = false;    // file_ is a regular file, which a sync brings to the disk
    int error_ = 0;
};
