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

bool FollowLinks(const std::string& name, std::string& target,
                 const std::function<bool(const std::string& link)>& stopAt) {
    constexpr int kMostLinks = 40;
    target = name;
    struct stat info {};
    for (int followed = 0; lstat(target.c_str(), &info) == 0 && S_ISLNK(info.st_mode); ++followed) {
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
    return true;
}
