#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "foundation/ReplacingFileC.h"

// A report or print file that keeps the error number of its first failure:
// a write, the flush of the buffered tail, the close or putting it in place.
// A regular file, a new name or a symbolic link is written to a temporary
// file beside it, which replaces the name only when close() found no
// failure: a failed report leaves the old file, or none, and never a partial
// one; a link is replaced, not followed. Devices and pipes are written
// directly.
class ReportFile {
public:
    ReportFile() = default;
    // Without a successful close() the temporary file is removed.
    ~ReportFile();

    ReportFile(const ReportFile&) = delete;
    ReportFile& operator=(const ReportFile&) = delete;

    // mode as for fopen ("wb", "w").
    bool open(const std::string& path, const char* mode);
    bool write(const char* data, size_t length);
    // Flushes the stream and tells whether anything written to it failed,
    // also through stream() by another writer.
    bool check();
    // Flush, close and put the file in place of the name; false when any of
    // them failed or an earlier write did (the name then keeps what it held).
    // A file that replaces the name is brought to the disk first, on a
    // thread of its own: waiting is asked meanwhile, and before, and false
    // from it leaves the file out of place (error() is ECANCELED).
    using Waiting = std::function<bool()>;
    bool close(const Waiting& waiting = {});

    FILE* stream() const { return file_; }
    // The file written: the temporary one beside the name, or the name
    // itself. Another writer may write to it by name until close().
    const std::string& path() const { return path_; }
    // errno of the first failure; 0 without one.
    int error() const { return error_; }

private:
    bool fail();
    bool closeReplacing(bool ok, const Waiting& waiting);
    void discard();

    FILE* file_ = nullptr;  // replacing_'s file, or the name itself when written directly
    std::string path_;
    int error_ = 0;
    ReplacingFileC replacing_;
};
