#include "foundation/PathFunctions.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/TimeFunctions.h"

namespace {

const char* SetVariable(const char* name) {
    const char* value = getenv(name);
    return (value != nullptr && *value != '\0') ? value : nullptr;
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
    constexpr int kMostLinks = 40;
    target = name;
    refusal = PathRefusal::None;
    struct stat info {};
    for (int followed = 0;; ++followed) {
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
