#include "ExportFileC.h"

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "foundation/PathFunctions.h"

namespace {

// The links of /proc (/dev/stdout leads to one) name open files, which
// may have no path left: they are written through, as standard output is.
bool InProc(const std::string& link) {
    const size_t folder = link.rfind('/') + 1;
    struct statfs info {};
    return statfs(folder > 0 ? link.substr(0, folder).c_str() : ".", &info) == 0 && info.f_type == PROC_SUPER_MAGIC;
}

}  // namespace

ExportFileC::~ExportFileC() { Discard(); }

bool ExportFileC::Open(const StringC& name) {
    Discard();
    refusal_ = PathRefusal::None;
    refused_.clear();
    if (name.Length() == 0) {
        out_ = stdout;
        return true;
    }
    std::string target;
    bool inProc = false;
    const auto stopAt = [&inProc](const std::string& link) { return inProc = InProc(link); };
    if (!FollowLinks(name.CStr(), target, refusal_, stopAt)) {
        if (refusal_ != PathRefusal::None) refused_ = target;
        return false;
    }
    struct stat info {};
    // Devices and pipes are written through; a folder fails here.
    if (inProc || (stat(target.c_str(), &info) == 0 && !S_ISREG(info.st_mode))) return OpenDirect(name.CStr());
    return OpenReplacing(target);
}

bool ExportFileC::OpenReplacing(const std::string& target) {
    const SignalCleanupC::Held held;
    if (!replacing_.Open(target.c_str(), "w")) return false;
    cleanup_.Arm(replacing_.Path());
    out_ = replacing_.File();
    return true;
}

bool ExportFileC::OpenDirect(const char* name) {
    out_ = fopen(name, "w");
    return out_ != nullptr;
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
    const bool committed = written && replacing_.Commit();
    // Disarmed only once the file is renamed or removed: a signal meanwhile
    // finds no file of its name.
    Discard();
    return committed;
}

void ExportFileC::Discard() {
    if (out_ != nullptr && out_ != stdout && out_ != replacing_.File()) fclose(out_);
    out_ = nullptr;
    replacing_.Discard();
    cleanup_.Disarm();
}
