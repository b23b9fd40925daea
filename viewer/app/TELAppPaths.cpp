/*
 * Works out the per-user data folder from the environment and brings the files in it up to their
 * default copies. Paths are computed afresh on every call; the one piece of shared state is the
 * override list of default folders. setupUserFiles() makes the folder first, then runs setupFile()
 * on each entry of kUserFiles, which reads both versions, decides between keeping and replacing,
 * and replaces through copyFile().
 */
#include "app/TELAppPaths.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "params/SQLiteDbC.h"

namespace {

constexpr char kUserSubfolder[] = "/korvel/sorvi";
constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;

// Built on first use. An empty list means that defaultFolders() gives its built-in pair.
std::vector<std::string>& DefaultFoldersOverride() {
    static std::vector<std::string> folders;
    return folders;
}

// An environment variable that names an absolute path; else empty. A relative
// one would lead into the current directory.
std::string AbsoluteFromEnv(const char* name) {
    const char* value = getenv(name);
    return (value != nullptr && value[0] == '/') ? std::string(value) : std::string();
}

// HOME comes first, then the password entry of the real user id; empty when neither gives an
// absolute path.
std::string HomeFolder() {
    std::string home = AbsoluteFromEnv("HOME");
    if (!home.empty()) return home;
    const passwd* entry = getpwuid(getuid());
    return (entry != nullptr && entry->pw_dir != nullptr && entry->pw_dir[0] == '/') ? entry->pw_dir : "";
}

// stat() follows symbolic links, so a link to a regular file counts and a dangling link counts as
// missing.
bool IsRegularFile(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsFolder(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Owns one descriptor and closes it on every way out; a negative one, from a failed open, is left
// alone. Copying is deleted because two owners would close the same number twice.
class UniqueFd {
public:
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() {
        if (fd_ >= 0) close(fd_);
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    int Get() const { return fd_; }
    // Closes now, so that a failing close is seen.
    bool Close() {
        // The member is cleared before the close, so the destructor cannot close the number a
        // second time, even when this close fails.
        const int fd = std::exchange(fd_, -1);
        return close(fd) == 0;
    }

private:
    int fd_;
};

// write() may take fewer bytes than asked: of 65536 bytes with 40000 taken, the next round writes
// the other 25536. An interrupted call is repeated.
bool WriteAll(int fd, const char* data, ssize_t size) {
    while (size > 0) {
        const ssize_t written = write(fd, data, static_cast<size_t>(size));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        size -= written;
    }
    return true;
}

// Copies until read() returns 0, so an empty source succeeds with nothing written.
bool CopyContents(int from, int to) {
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(from, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        if (!WriteAll(to, buffer, got)) return false;
    }
}

}  // namespace

// The versions of the two copies of one file. userRead stays false both for a missing user file
// and for one whose version could not be read.
struct TELAppPaths::Versions {
    DbVersion user;
    DbVersion defaults;
    bool userRead = false;
};

// In the order they are checked.
const TELAppPaths::UserFile TELAppPaths::kUserFiles[6] = {
    {"export_settings.dat", FileKind::Parameters}, {"tfilegroup.dat", FileKind::Parameters},
    {"ohfilegroup.dat", FileKind::Parameters},     {"filtersdb.db", FileKind::Database},
    {"sessionsdb.db", FileKind::Database},         {"sorviconfig.dat", FileKind::Parameters},
};

// A relative value is passed over like an unset one: with APPDATA unset, XDG_DATA_HOME=data and
// HOME=/home/u the result is /home/u/.local/share.
std::string TELAppPaths::appDataFolder() {
    std::string folder = AbsoluteFromEnv("APPDATA");
    if (folder.empty()) folder = AbsoluteFromEnv("XDG_DATA_HOME");
    if (folder.empty()) {
        const std::string home = HomeFolder();
        if (!home.empty()) folder = home + "/.local/share";
    }
    return folder;
}

// Without an AppData folder the subfolder is not appended, as that would give a path at the file
// system root.
std::string TELAppPaths::userDataFolder() {
    const std::string appData = appDataFolder();
    return appData.empty() ? appData : appData + kUserSubfolder;
}

std::string TELAppPaths::userFilePath(const char* file) {
    const std::string folder = userDataFolder();
    return folder.empty() ? folder : folder + "/" + file;
}

std::string TELAppPaths::configFilePath() { return userFilePath("sorviconfig.dat"); }
std::string TELAppPaths::sessionsDbPath() { return userFilePath("sessionsdb.db"); }
std::string TELAppPaths::filtersDbPath() { return userFilePath("filtersdb.db"); }
std::string TELAppPaths::exportSettingsPath() { return userFilePath("export_settings.dat"); }
std::string TELAppPaths::fileGroupSettingsPath() { return userFilePath("tfilegroup.dat"); }

std::string TELAppPaths::resourcePath() { return executableFolder() + "/res/"; }

std::string TELAppPaths::executableFolder() {
    char path[4096];
    // readlink() writes no terminating zero, so the string is built from the returned length.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return "";
    const std::string executable(path, static_cast<size_t>(length));
    return executable.substr(0, executable.rfind('/'));
}

std::vector<std::string> TELAppPaths::defaultFolders() {
    if (!DefaultFoldersOverride().empty()) return DefaultFoldersOverride();
    return {SORVI_INSTALLED_DATA_DIR, executableFolder() + "/defaults"};
}

void TELAppPaths::setDefaultFolders(std::vector<std::string> folders) { DefaultFoldersOverride() = std::move(folders); }

std::string TELAppPaths::defaultFilePath(const std::string& file) {
    for (const std::string& folder : defaultFolders()) {
        std::string path = folder + "/" + file;
        if (IsRegularFile(path)) return path;
    }
    return "";
}

bool TELAppPaths::copyFile(const std::string& from, const std::string& to) {
    UniqueFd in(open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.Get() < 0) return false;
    // The temporary file stands beside the target because rename() works only within one file
    // system.
    std::string temporary = to + ".XXXXXX";
    UniqueFd out(mkostemp(temporary.data(), O_CLOEXEC));
    if (out.Get() < 0) return false;
    // The order matters: the data is flushed and the descriptor closed before the rename, so a
    // late write error still leaves the old target in place. The first failing step skips the
    // rest, and the temporary file is then removed.
    const bool copied = fchmod(out.Get(), kFileMode) == 0 && CopyContents(in.Get(), out.Get()) &&
                        fsync(out.Get()) == 0 && out.Close() && rename(temporary.c_str(), to.c_str()) == 0;
    if (!copied) unlink(temporary.c_str());
    return copied;
}

// Every missing level is made 0700, whatever the umask says.
bool TELAppPaths::makeFolder(const std::string& path, SetupReport* report) {
    // The search starts at 1 to skip the root's slash: /a/b/c is handled as /a, /a/b and, when no
    // slash is left, the whole path. Levels that exist keep their mode.
    for (size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        const std::string level = path.substr(0, end);
        if (!IsFolder(level)) {
            if (mkdir(level.c_str(), kFolderMode) == 0) {
                chmod(level.c_str(), kFolderMode);
            } else if (const int error = errno; !IsFolder(level)) {  // unless another process made it meanwhile
                if (report != nullptr) {
                    report->folderNotMade = level;
                    // mkdir says "exists" of a file in the folder's place.
                    report->folderError = error == EEXIST ? ENOTDIR : error;
                }
                return false;
            }
        }
        if (end == std::string::npos) return true;
    }
}

bool TELAppPaths::setupUserFiles(bool reset, SetupReport* report) {
    const std::string folder = userDataFolder();
    // With no folder path at all, *report is left untouched; it is filled only when a level could
    // not be made.
    if (folder.empty() || !makeFolder(folder, report)) return false;
    bool complete = true;
    for (const UserFile& file : kUserFiles) {
        // setupFile() stands left of && so that it runs for the remaining files even after one has
        // failed.
        complete = setupFile(file, folder + "/" + file.name, reset, report) && complete;
    }
    return complete;
}

// A locked file is neither copied (its bytes may be half written) nor
// replaced (its holder is using it); the next start tries again.
bool TELAppPaths::setupFile(const UserFile& file, const std::string& userPath, bool reset, SetupReport* report) {
    const std::string defaultPath = defaultFilePath(file.name);
    Versions versions;
    bool defaultBusy = false;
    SQLiteDbC::readVersion(defaultPath.c_str(), versions.defaults, &defaultBusy);
    const bool userExists = IsRegularFile(userPath);
    bool userBusy = false;
    if (userExists) versions.userRead = SQLiteDbC::readVersion(userPath.c_str(), versions.user, &userBusy);
    // A locked file that exists counts as present; a missing user file whose default is locked
    // makes the result false.
    if (defaultBusy || userBusy) return userExists;
    // Damage is looked for only when the version could not be read, which spares a readable file
    // another open.
    const bool broken = userExists && !versions.userRead && isDamaged(userPath);
    // Damage is tested beside needsCopy() because that alone would keep an unreadable parameter
    // file.
    if (!broken && !needsCopy(file.kind, reset, userExists, versions)) return true;
    const bool replaced = replaceUserFile(defaultPath, userPath, userExists);
    // A reset replaces every file anyway, so damage is not reported then.
    if (broken && !reset && report != nullptr) report->damaged.push_back({userPath, replaced});
    return replaced;
}

// Empty, or no database at all; a database without a version table is not damaged.
bool TELAppPaths::isDamaged(const std::string& path) {
    struct stat info;
    // Size 0 needs its own test, since SQLite opens an empty file as a valid empty database.
    if (stat(path.c_str(), &info) == 0 && info.st_size == 0) return true;
    SQLiteDbC db;
    // An open that failed on a lock says nothing about the contents, so it does not count as
    // damage.
    return !db.Open(path.c_str(), SQLiteDbC::kVersionBusyTimeoutMs) && !db.LastFailureWasBusy();
}

// An unreadable user database counts as (-1, -1), so any readable default
// replaces it; an unreadable parameter file is kept.
bool TELAppPaths::needsCopy(FileKind kind, bool reset, bool userExists, const Versions& versions) {
    // Decided before any comparison, because a missing file has no version to compare.
    if (reset || !userExists) return true;
    if (kind == FileKind::Parameters && !versions.userRead) return false;
    return SQLiteDbC::compareVersion(versions.defaults, versions.user);
}

// Without a backup the user's file is not replaced.
bool TELAppPaths::replaceUserFile(const std::string& from, const std::string& to, bool keepBackup) {
    // Tested before the backup is made: without a default copy nothing will be replaced, and an
    // earlier .bak must not be overwritten for nothing.
    if (from.empty()) return false;
    // Only one backup is kept; each replacement overwrites the one before.
    if (keepBackup && !copyFile(to, to + ".bak")) return false;
    return copyFile(from, to);
}
