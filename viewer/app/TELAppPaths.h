#pragma once

#include <string>
#include <vector>

// The viewer's per-user data folder, its six files and their default copies.
// Static functions without Qt; the application object TELApp forwards its
// path functions and the user-file set-up to them.
class TELAppPaths {
public:
    // APPDATA when set, else the XDG data folder ($XDG_DATA_HOME, else
    // ~/.local/share); only absolute paths count. Empty when there is none.
    static std::string appDataFolder();
    // appDataFolder() + "/korvel/sorvi"; empty without an AppData folder.
    static std::string userDataFolder();
    static std::string configFilePath();
    static std::string sessionsDbPath();
    static std::string filtersDbPath();
    static std::string exportSettingsPath();
    static std::string fileGroupSettingsPath();
    // The folder of the pictures: the executable's folder + "/res/".
    static std::string resourcePath();

    // The default copy of a user file: the first of defaultFolders() that
    // holds it; empty when none does.
    static std::string defaultFilePath(const std::string& file);
    // The installed data folder, then "defaults/" beside the executable.
    static std::vector<std::string> defaultFolders();
    // Replaces the search list of default copies (tests); empty restores it.
    static void setDefaultFolders(std::vector<std::string> folders);

    // Copies through a temporary file (0600) beside `to`, then renames it over
    // `to`: a reader sees the old file or the whole new one, never a part.
    static bool copyFile(const std::string& from, const std::string& to);
    // A user file found damaged (no database at all) and whether its default
    // copy replaced it, the damaged one then kept as <path>.bak.
    struct DamagedFile {
        std::string path;
        bool replaced;
    };

    // What the set-up met that the user is to be told.
    struct SetupReport {
        std::vector<DamagedFile> damaged;
        // The level of the user data folder that could not be made, and the
        // errno of the attempt, ENOTDIR where something that is not a folder
        // stands in its place; empty when the folder is there.
        std::string folderNotMade;
        int folderError = 0;
    };

    // Makes the user data folder (0700) and brings each user file up to its
    // default copy: every file with reset, else a missing one, a damaged one
    // or one older than its default. A replaced file is kept as <name>.bak; a
    // file that another process holds locked is kept. What the user is to be
    // told goes to *report when given. True when every file is there.
    static bool setupUserFiles(bool reset, SetupReport* report = nullptr);

private:
    enum class FileKind { Parameters, Database };
    struct UserFile {
        const char* name;
        FileKind kind;
    };
    struct Versions;

    static const UserFile kUserFiles[6];

    static std::string userFilePath(const char* file);
    static std::string executableFolder();
    // Makes every missing level; on failure the level and errno go to *report.
    static bool makeFolder(const std::string& path, SetupReport* report);
    static bool setupFile(const UserFile& file, const std::string& userPath, bool reset, SetupReport* report);
    static bool isDamaged(const std::string& path);
    static bool needsCopy(FileKind kind, bool reset, bool userExists, const Versions& versions);
    static bool replaceUserFile(const std::string& from, const std::string& to, bool keepBackup);
};
