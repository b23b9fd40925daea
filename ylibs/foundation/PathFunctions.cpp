#include "foundation/PathFunctions.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/TimeFunctions.h"

namespace {

constexpr int kMostLinks = 40;  // the kernel's own

const char* SetVariable(const char* name) {
    const char* value = getenv(name);
    return (value != nullptr && *value != '\0') ? value : nullptr;
}

// Where a walk of a path stands: a folder reached without links (with
// ".." left in; empty for the current one), and the links followed to reach it.
struct PathWalk {
    std::string at;
    int links = 0;
};

// Walks the folders of path from walk.at as the kernel resolves them, and
// with whole its last part too; each link met is checked, read and walked in
// turn. False at a link that SharedFolderRefusal refuses (refusal set,
// refused its name, errno EACCES) or past kMostLinks links (ELOOP). A part
// that is not there ends the walk: nothing is followed past it.
bool WalkFolders(const std::string& path, bool whole, PathWalk& walk, PathRefusal& refusal, std::string& refused) {
    if (path.starts_with('/')) walk.at = "/";
    for (size_t begin = 0; begin < path.size();) {
        const size_t end = std::min(path.find('/', begin), path.size());
        const std::string part = path.substr(begin, end - begin);
        begin = end + 1;
        if (!whole && path.find_first_not_of('/', end) == std::string::npos) return true;
        if (part.empty() || part == ".") continue;
        const std::string next = walk.at.empty() ? part : (walk.at == "/" ? "" : walk.at) + "/" + part;
        struct stat info {};
        if (part != ".." && lstat(next.c_str(), &info) != 0) return true;
        if (part == ".." || !S_ISLNK(info.st_mode)) {
            walk.at = next;
            continue;
        }
        refusal = SharedFolderRefusal(next, info);
        if (refusal != PathRefusal::None) {
            refused = next;
            errno = EACCES;
            return false;
        }
        if (++walk.links > kMostLinks) {
            errno = ELOOP;
            return false;
        }
        char text[PATH_MAX];  // a link's text is shorter
        const ssize_t length = readlink(next.c_str(), text, sizeof text);
        if (length <= 0) return true;  // the open fails on its own
        if (!WalkFolders(std::string(text, static_cast<size_t>(length)), true, walk, refusal, refused)) return false;
    }
    return true;
}

}  // namespace

StringC TempDirectory() {
    if (const char* dir = SetVariable("TMPDIR")) return StringC(dir);
    if (const char* dir = SetVariable("TMP")) return StringC(dir);
    return StringC("/tmp");
}

StringC TempFileName(const char* prefix) {
    if (prefix == nullptr) prefix = "";
    if (strchr(prefix, '/') != nullptr) return StringC();  // the file stays in the temporary folder
    const char* dir = SetVariable("TMPDIR");
    if (dir == nullptr) dir = "/tmp";
    const char* slash = dir[strlen(dir) - 1] == '/' ? "" : "/";
    char name[PATH_MAX];
    const int length = snprintf(name, sizeof name, "%s%s%sXXXXXX", dir, slash, prefix);
    if (length < 0 || length >= static_cast<int>(sizeof name)) return StringC();
    const int fd = mkstemp(name);
    if (fd < 0) return StringC();
    close(fd);
    StringC path(name);
    if (path.IsNull()) unlink(name);  // no memory to hand the name back
    return path;
}

bool MakePath(StringC path) {
    StringC built(path.CStr()[0] == '/' ? "/" : "");
    StringC component;
    for (;;) {
        path.NextToken(component, "/", path, true);
        if (component.Length() == 0) return true;
        if (built.Length() > 0 && built.CStr()[built.Length() - 1] != '/') built += "/";
        built += component;
        if (FileExists(built.CStr())) continue;
        if (mkdir(built.CStr(), 0700) != 0 && !(errno == EEXIST && FileExists(built.CStr()))) return false;
    }
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

bool SyncFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = fsync(fd) == 0;
    const int error = errno;
    close(fd);
    errno = error;
    return synced;
}

PathRefusal SharedFolderRefusal(const std::string& path, const struct stat& info) {
    const PathRefusal refusal = S_ISLNK(info.st_mode)   ? PathRefusal::ForeignLink
                                : S_ISREG(info.st_mode) ? PathRefusal::ForeignFile
                                                        : PathRefusal::None;
    if (refusal == PathRefusal::None || info.st_uid == geteuid()) return PathRefusal::None;
    struct stat shared {};
    if (stat(FolderOf(path).c_str(), &shared) != 0 || (shared.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH) ||
        shared.st_uid == info.st_uid)
        return PathRefusal::None;
    return refusal;
}

bool FollowLinks(const std::string& name, std::string& target, PathRefusal& refusal,
                 const std::function<bool(const std::string& link)>& stopAt) {
    target = name;
    refusal = PathRefusal::None;
    struct stat info {};
    for (int followed = 0;; ++followed) {
        // The links among the folders, which the kernel follows as it opens.
        PathWalk walk;
        std::string refused;
        if (!WalkFolders(target, false, walk, refusal, refused)) {
            if (refusal != PathRefusal::None) target = refused;
            return false;
        }
        if (lstat(target.c_str(), &info) != 0) return true;  // nothing there: a new file
        refusal = SharedFolderRefusal(target, info);
        if (refusal != PathRefusal::None) {
            errno = EACCES;
            return false;
        }
        if (!S_ISLNK(info.st_mode)) return true;
        if (followed == kMostLinks) {
            errno = ELOOP;
            return false;
        }
        if (stopAt && stopAt(target)) return true;
        char text[PATH_MAX];  // a link's text is shorter
        const ssize_t length = readlink(target.c_str(), text, sizeof text);
        if (length <= 0) return false;
        // An absolute text replaces the whole name, a relative one the link's own name.
        const size_t kept = text[0] == '/' ? 0 : target.rfind('/') + 1;
        target.replace(kept, std::string::npos, text, static_cast<size_t>(length));
    }
}
