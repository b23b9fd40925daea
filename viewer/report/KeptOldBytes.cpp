/*
 * Keeps copies of old bytes on disk, each with a note that names its file, and finds those that
 * earlier runs left. A new copy is made under an unfinished name and locked, then renamed once
 * whole, and finally dropped with its note; merely closing it leaves it on disk. The lock belongs
 * to the open descriptor and ends with the process, so a copy whose lock is free has no user any
 * more. Failures are passed on in errno, which is why clean-up steps save it first and set it
 * again.
 */
#include "report/KeptOldBytes.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "app/TELAppPaths.h"
#include "foundation/PathFunctions.h"

namespace {

// The prefix picks the entries that count, and the end of the name tells left() what each one is;
// a whole copy has neither end.
constexpr char kPrefix[] = "sorvi-old-";
constexpr char kPart[] = ".part";
constexpr char kNote[] = ".file";
// Of the file's own name in the copy's name: with the rest, within the 255
// bytes a name may have.
constexpr size_t kNamePartBytes = 200;

// The sizes are compared first: with a shorter text the subtraction would wrap round and compare()
// would throw.
bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The text must end with the given end, which the callers test beforehand.
std::string WithoutEnd(const std::string& text, const std::string& end) {
    return text.substr(0, text.size() - end.size());
}

// lstat() looks at the name itself, so a link that points nowhere still counts as there.
bool Exists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

// write() may take only part of the text, so each round goes on from what is done. A signal
// repeats the round; a result of 0 counts as failure, or the loop might never end.
bool WriteAll(int fd, const std::string& text) {
    for (size_t done = 0; done < text.size();) {
        const ssize_t written = write(fd, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        done += static_cast<size_t>(written);
    }
    return true;
}

// The note: the file's whole path, and a line end for those who read it.
bool WriteNote(const std::string& note, const std::string& file) {
    const int fd = ::open(note.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const bool written = WriteAll(fd, file + "\n") && fsync(fd) == 0;
    const int error = errno;
    // A failed close() can be the first sign of a lost write, so it fails the note, with close()'s
    // own errno.
    if (::close(fd) != 0 && written) return false;
    errno = error;
    return written;
}

// A note that cannot be opened gives an empty text, which stands for a lost file name.
std::string ReadNote(const std::string& note) {
    const int fd = ::open(note.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    std::string text;
    char piece[4096];
    for (ssize_t got; (got = read(fd, piece, sizeof piece)) != 0;) {
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) break;
        text.append(piece, static_cast<size_t>(got));
    }
    ::close(fd);
    // Takes off just the one line end that WriteNote() added, so a path that itself ends in one
    // keeps it.
    if (EndsWith(text, "\n")) text.pop_back();
    return text;
}

// A lock that no running program holds on the copy: open and locked here.
int LockFree(const std::string& copy) {
    // O_NOFOLLOW refuses a link in the copy's place. O_CLOEXEC keeps the descriptor, and the lock
    // with it, from living on in a program started from here.
    const int fd = ::open(copy.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return -1;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
}

// The lock is given up again at once, so the answer holds only for that moment; take() locks anew.
bool Unused(const std::string& copy) {
    const int fd = LockFree(copy);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

// The names are gathered before left() removes anything, so the folder does not change under
// readdir(). A folder that cannot be opened gives no names.
std::vector<std::string> CopyNames(const std::string& folder) {
    std::vector<std::string> names;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
    if (!dir) return names;
    while (const dirent* entry = readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name.rfind(kPrefix, 0) == 0) names.push_back(name);
    }
    return names;
}

}  // namespace

// An empty user folder stays empty; adding to it would name "/old-bytes" at the root.
std::string KeptOldBytes::folder() {
    const std::string user = TELAppPaths::userDataFolder();
    return user.empty() ? user : user + "/old-bytes";
}

std::vector<KeptOldBytes::Left> KeptOldBytes::left() {
    std::vector<Left> found;
    const std::string where = folder();
    if (where.empty()) return found;
    for (const std::string& name : CopyNames(where)) {
        const std::string path = where + "/" + name;
        if (EndsWith(name, kNote)) {
            const std::string copy = WithoutEnd(path, kNote);
            // make() creates the copy before its note, so a note with neither a whole nor an
            // unfinished copy is left over.
            if (!Exists(copy) && !Exists(copy + kPart)) unlink(path.c_str());
        } else if (EndsWith(name, kPart)) {
            // A lock that is held means that another run is still filling this copy.
            if (!Unused(path)) continue;
            unlink((WithoutEnd(path, kPart) + kNote).c_str());
            unlink(path.c_str());
        } else if (Unused(path)) {
            found.push_back({path, ReadNote(path + kNote)});
        }
    }
    return found;
}

KeptOldBytes::~KeptOldBytes() { close(); }

bool KeptOldBytes::make(const std::string& file) {
    close();
    const std::string where = folder();
    if (where.empty()) {
        // No system call has failed here, so errno is set by hand for the caller to show.
        errno = ENOENT;
        return false;
    }
    if (!MakePath(StringC(where.c_str()))) return false;
    // Without a slash rfind() gives npos, and adding 1 makes that 0: the whole text is the name.
    // The longest copy name is 10 + 200 + 7 + 5 = 222 bytes; a cut name loses nothing, as the note
    // has the full path.
    const std::string name = file.substr(file.rfind('/') + 1).substr(0, kNamePartBytes);
    std::string path = where + "/" + kPrefix + name + "-XXXXXX" + kPart;
    // The six X must stand right before the end, whose length is 5 here: sizeof counts the closing
    // zero too.
    const int fd = mkostemps(path.data(), static_cast<int>(sizeof kPart - 1), O_CLOEXEC);
    if (fd < 0) return false;
    // Both are set before the note is written, so that drop() can remove the copy if the note
    // fails.
    fd_ = fd;
    path_ = path;
    // A new file: nobody else holds it.
    flock(fd_, LOCK_EX | LOCK_NB);
    if (WriteNote(notePath(), file)) return true;
    const int error = errno;
    drop();
    errno = error;
    return false;
}

bool KeptOldBytes::take(const Left& left) {
    close();
    const int fd = LockFree(left.copy);
    if (fd < 0) return false;
    fd_ = fd;
    path_ = left.copy;
    return true;
}

// Does nothing for a copy that is already whole. The rename leaves the descriptor and its lock as
// they are, and path_ follows before the folder is synced, so drop() finds the copy even if the
// sync fails.
bool KeptOldBytes::nameWhole() {
    if (!EndsWith(path_, kPart)) return true;
    const std::string whole = WithoutEnd(path_, kPart);
    if (rename(path_.c_str(), whole.c_str()) != 0) return false;
    path_ = whole;
    return SyncFolder(FolderOf(path_));
}

// Works only on a copy held open here, hence one that make() or take() has locked.
void KeptOldBytes::drop() {
    if (fd_ < 0) return;
    // The copy first: a note without one is never offered.
    unlink(path_.c_str());
    unlink(notePath().c_str());
    close();
}

// The note has one name before and after nameWhole(): "x.part" and "x" both give "x.file".
std::string KeptOldBytes::notePath() const {
    return (EndsWith(path_, kPart) ? WithoutEnd(path_, kPart) : path_) + kNote;
}

// Ends the lock too. path_ stays set, and the -1 makes a second call harmless.
void KeptOldBytes::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}
