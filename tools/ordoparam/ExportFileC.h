#pragma once

#include <cstdio>
#include <string>

#include "SignalCleanupC.h"
#include "TextBlocksC.h"
#include "foundation/PathFunctions.h"
#include "foundation/ReplacingFileC.h"
#include "foundation/StringC.h"

// The output of an export or a listing. A regular file (or a new name) is
// written to a temporary file beside it and renamed over the name only by
// Commit, so that a failed run leaves the old file, or none, and never a
// partial one. A symbolic link is followed and the file it leads to replaced
// in the same way; the link stays. In a sticky folder that others may write,
// a link or a file of neither the user nor the folder's owner is refused.
// A signal that ends the process removes the temporary file first (see
// SignalCleanupC). Standard output, devices and pipes are written directly.
class ExportFileC {
public:
    ExportFileC() = default;
    ExportFileC(const ExportFileC&) = delete;
    ExportFileC& operator=(const ExportFileC&) = delete;
    // Without Commit the temporary file is removed.
    ~ExportFileC();

    // Standard output for an empty name. False when the file cannot be made.
    bool Open(const StringC& name);
    // Why Open refused the name, and the link or file refused; None otherwise.
    PathRefusal Refusal() const { return refusal_; }
    const std::string& Refused() const { return refused_; }
    FILE* File() const { return out_; }
    bool IsStdout() const { return out_ == stdout; }
    // False once any write to the stream has failed: stdio drops the bytes
    // it could not write, so nothing after them can be trusted.
    bool Write(const char* data, size_t length);
    // Where the next write goes, for TakeBack; -1 when what is written
    // cannot be read back (anything but the temporary file).
    long Mark() const;
    // Moves the length bytes written after the mark to the end of text,
    // dropping them from the file; false when a write failed, when the file
    // does not hold exactly that many, or when they could not be read or
    // dropped. Throws std::bad_alloc.
    bool TakeBack(long mark, size_t length, TextBlocksC& text);
    // Flushes, closes and puts the file in place; false when any write, the
    // close or the rename failed (the name then keeps what it held).
    bool Commit();

private:
    bool OpenDirect(const char* name);
    bool OpenReplacing(const std::string& target);
    void Discard();

    FILE* out_ = nullptr;  // replacing_'s file, standard output or the name itself
    ReplacingFileC replacing_;
    SignalCleanupC cleanup_;  // armed with replacing_'s temporary file
    PathRefusal refusal_ = PathRefusal::None;
    std::string refused_;
};
