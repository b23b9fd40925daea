#pragma once

#include <cstdio>
#include <string>

// A report file that keeps the error number of its first failure: a write,
// the flush of the buffered tail or the close. Closed by the destructor when
// the caller returns early.
class ReportFile {
public:
    ReportFile() = default;
    ~ReportFile();

    ReportFile(const ReportFile&) = delete;
    ReportFile& operator=(const ReportFile&) = delete;

    // mode as for fopen ("wb", "w").
    bool open(const std::string& path, const char* mode);
    bool write(const char* data, size_t length);
    // Flushes the stream and tells whether anything written to it failed,
    // also through stream() by another writer.
    bool check();
    // Flush and close; false when either failed or an earlier write did.
    bool close();

    FILE* stream() const { return file_; }
    // errno of the first failure; 0 without one.
    int error() const { return error_; }

private:
    bool fail();

    FILE* file_ = nullptr;
    int error_ = 0;
};
