#include "ExportFileC.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

ExportFileC::~ExportFileC() { Discard(); }

bool ExportFileC::Open(const StringC& name) {
    Discard();
    if (name.Length() == 0) {
        out_ = stdout;
        return true;
    }
    struct stat info {};
    // Devices, pipes and links are written through, as before.
    if (lstat(name.CStr(), &info) == 0 && !S_ISREG(info.st_mode)) {
        out_ = fopen(name.CStr(), "w");
        return out_ != nullptr;
    }
    if (!replacing_.Open(name.CStr(), "w")) return false;
    out_ = replacing_.File();
    return true;
}

bool ExportFileC::Write(const char* data, size_t length) {
    return fwrite(data, 1, length, out_) == length && ferror(out_) == 0;
}

long ExportFileC::Mark() const { return out_ != nullptr && out_ == replacing_.File() ? ftell(out_) : -1; }

// The temporary file's descriptor reads as well as writes (mkstemp). It is
// read in pieces: the text never stands twice in memory.
bool ExportFileC::TakeBack(long mark, size_t length, TextBlocksC& text) {
    if (mark < 0 || out_ == nullptr || fflush(out_) != 0 || ferror(out_) != 0) return false;
    const long end = ftell(out_);
    if (end < mark || static_cast<size_t>(end - mark) != length) return false;
    char piece[TextBlocksC::kBlockBytes];
    for (long at = mark; at < end;) {
        const ssize_t read = pread(fileno(out_), piece, std::min(sizeof piece, static_cast<size_t>(end - at)), at);
        if (read < 0 && errno == EINTR) continue;
        if (read <= 0) return false;
        text.Append(piece, static_cast<size_t>(read));
        at += read;
    }
    return ftruncate(fileno(out_), mark) == 0 && fseek(out_, mark, SEEK_SET) == 0;
}

bool ExportFileC::Commit() {
    if (out_ == nullptr) return false;
    FILE* out = out_;
    out_ = nullptr;
    if (out == stdout) return fflush(stdout) == 0 && ferror(stdout) == 0;
    const bool written = fflush(out) == 0 && ferror(out) == 0;
    if (out != replacing_.File()) {
        const bool closed = fclose(out) == 0;
        return written && closed;
    }
    if (written) return replacing_.Commit();
    replacing_.Discard();
    return false;
}

void ExportFileC::Discard() {
    if (out_ != nullptr && out_ != stdout && out_ != replacing_.File()) fclose(out_);
    out_ = nullptr;
    replacing_.Discard();
}
