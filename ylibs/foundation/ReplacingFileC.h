#pragma once

#include <cstdio>
#include <string>

// A file written under a temporary name beside its target, which replaces the
// target only by Commit: a failed write leaves the old file, or none, and
// never a partial one. The new file keeps the mode, ACL and extended
// attributes of the regular file it replaces, and where the process may its
// owner and group, or gets what a new file would get (FileAccess.h). A
// failing call leaves its errno behind.
class ReplacingFileC {
public:
    ReplacingFileC() = default;
    ReplacingFileC(const ReplacingFileC&) = delete;
    ReplacingFileC& operator=(const ReplacingFileC&) = delete;
    // Without Commit the temporary file is removed.
    ~ReplacingFileC();

    // mode as for fopen ("w", "wb"). A regular target that may not be
    // written is refused, as opening it would be, and so is one whose
    // access cannot be kept.
    bool Open(const char* target, const char* mode);
    // nullptr when not open.
    FILE* File() const { return file_; }
    // The temporary file while open: another writer may write to it by name.
    const std::string& Path() const { return temporary_; }
    // Closes the stream and renames the file over the target, syncing the
    // file before and its folder after; the temporary file is removed when
    // the sync, the close or the rename fails. A folder whose sync fails
    // keeps the new file in place, and Commit is false all the same.
    bool Commit();
    // Closes the stream and removes the temporary file.
    void Discard();

private:
    bool Fail();

    FILE* file_ = nullptr;
    std::string target_;
    std::string temporary_;
};
