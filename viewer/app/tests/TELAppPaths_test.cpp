/*
 * Checks how the user data folder is found from the environment and how the set-up fills it from
 * the default folders. The fixture points APPDATA into a temporary folder and registers one folder
 * of defaults. The replacement tests write small databases that differ in a `mark` row and a
 * version, run the set-up, and read the mark back to see which file won. The list of default
 * folders is static state that outlives a test, so the fixture clears it after each one.
 */
#include "app/TELAppPaths.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "AppDataTestFiles.h"
#include "params/SQLiteDbC.h"

using namespace appdatatest;

namespace {

const char* const kSixFiles[] = {"export_settings.dat", "tfilegroup.dat", "ohfilegroup.dat",
                                 "filtersdb.db",        "sessionsdb.db",  "sorviconfig.dat"};

// A database whose table `mark` names its origin, with a version row unless
// `version` is nullopt.
void MakeFile(const std::string& path, const std::string& origin, const std::optional<DbVersion>& version) {
    // The origin goes into the SQL unescaped, so it must not contain a single quote. The CREATE
    // fails if the file already holds a `mark` table, so each path has to be free before the call.
    std::string sql = "CREATE TABLE mark (origin TEXT); INSERT INTO mark VALUES ('" + origin + "');";
    if (version) {
        sql += "CREATE TABLE SQLiteDbVersionT (ver_maj INTEGER, ver_min INTEGER); INSERT INTO SQLiteDbVersionT VALUES (" +
               std::to_string(version->major) + ", " + std::to_string(version->minor) + ");";
    }
    // A failed ASSERT here leaves only this helper; the test that called it runs on.
    ASSERT_EQ(RunSql(path, sql), "") << path;
}

std::string Origin(const std::string& path) { return QueryOne(path, "SELECT origin FROM mark"); }

class TELAppPathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(defaults);
        TELAppPaths::setDefaultFolders({defaults});
    }
    void TearDown() override { TELAppPaths::setDefaultFolders({}); }

    std::string User(const std::string& file) const { return userFolder + "/" + file; }
    std::string Default(const std::string& file) const { return defaults + "/" + file; }
    void MakeUserFolder() const { std::filesystem::create_directories(userFolder); }

    // The order matters: the initialisers below take their paths from `dir`, so it must be built
    // before them, and it is destroyed after them.
    TempDir dir;
    ScopedEnv appData{"APPDATA", dir.File("appdata")};
    std::string defaults = dir.File("defaults");
    std::string userFolder = dir.File("appdata/korvel/sorvi");
};

}  // namespace

TEST(TELAppPathsFolders, AppDataComesFromAbsoluteEnvironmentPaths) {
    struct Case {
        std::optional<std::string> appData, xdgDataHome;
        std::string expected;
    };
    // An empty or relative value counts as unset: APPDATA is tried first, then XDG_DATA_HOME, then
    // .local/share below HOME. In the third row "relative/appdata" is passed over and the absolute
    // /srv/xdg gives /srv/xdg/korvel/sorvi as the user folder.
    const Case cases[] = {
        {"/srv/appdata", "/srv/xdg", "/srv/appdata"},
        {"", "/srv/xdg", "/srv/xdg"},
        {"relative/appdata", "/srv/xdg", "/srv/xdg"},  // never below the current directory
        {std::nullopt, std::nullopt, "/home/tester/.local/share"},
        {std::nullopt, "relative", "/home/tester/.local/share"},
        {std::nullopt, "", "/home/tester/.local/share"},
    };
    ScopedEnv home("HOME", "/home/tester");
    for (const Case& c : cases) {
        ScopedEnv appData("APPDATA", c.appData);
        ScopedEnv xdg("XDG_DATA_HOME", c.xdgDataHome);
        EXPECT_EQ(TELAppPaths::appDataFolder(), c.expected) << c.appData.value_or("(unset)");
        EXPECT_EQ(TELAppPaths::userDataFolder(), c.expected + "/korvel/sorvi");
    }
}

TEST(TELAppPathsFolders, UserFilePathsLieInTheUserFolder) {
    ScopedEnv appData("APPDATA", "/srv/appdata");
    const std::pair<std::function<std::string()>, const char*> paths[] = {
        {TELAppPaths::configFilePath, "sorviconfig.dat"},
        {TELAppPaths::sessionsDbPath, "sessionsdb.db"},
        {TELAppPaths::filtersDbPath, "filtersdb.db"},
        {TELAppPaths::exportSettingsPath, "export_settings.dat"},
        {TELAppPaths::fileGroupSettingsPath, "tfilegroup.dat"},
    };
    for (const auto& [path, file] : paths) EXPECT_EQ(path(), std::string("/srv/appdata/korvel/sorvi/") + file);
}

TEST_F(TELAppPathsTest, FirstStartMakesPrivateFolderWithTheDefaults) {
    TELAppPaths::setDefaultFolders({SORVI_DEFAULTS_DIR});
    // Hides the fixture's APPDATA. None of the four levels below the temporary folder exists yet,
    // so the set-up has to make them all.
    ScopedEnv fresh("APPDATA", dir.File("new/appdata"));
    const std::string folder = dir.File("new/appdata/korvel/sorvi");

    EXPECT_TRUE(TELAppPaths::setupUserFiles(false));

    for (const char* level : {"new", "new/appdata", "new/appdata/korvel", "new/appdata/korvel/sorvi"}) {
        EXPECT_EQ(Mode(dir.File(level)), 0700u) << level;
    }
    for (const char* file : kSixFiles) {
        const std::string from = std::string(SORVI_DEFAULTS_DIR "/") + file;
        const std::string copy = folder + "/" + file;
        ASSERT_TRUE(Exists(copy)) << file;
        EXPECT_EQ(ReadText(copy), ReadText(from)) << file;
        EXPECT_EQ(Mode(copy), 0600u) << file;
        DbVersion version;
        EXPECT_TRUE(SQLiteDbC::readVersion(copy.c_str(), version)) << file;
    }
}

// The level that could not be made is named with the reason, for the start's
// box: a file in a folder's place is not a folder, whatever mkdir says of it.
TEST_F(TELAppPathsTest, AFileInTheFoldersPlaceIsReportedAsNotAFolder) {
    std::ofstream(dir.File("plain")) << "a file where a folder must be";
    ScopedEnv appData("APPDATA", std::nullopt);
    ScopedEnv xdg("XDG_DATA_HOME", std::nullopt);
    // With the other two variables unset, the user folder would be
    // plain/.local/share/korvel/sorvi, so the topmost level that fails is the file itself.
    ScopedEnv home("HOME", dir.File("plain"));
    TELAppPaths::SetupReport report;
    EXPECT_FALSE(TELAppPaths::setupUserFiles(false, &report));
    EXPECT_EQ(report.folderNotMade, dir.File("plain"));
    EXPECT_EQ(report.folderError, ENOTDIR);
}

// A read-only home: root writes anywhere, so the set-up runs as another user.
TEST_F(TELAppPathsTest, AReadOnlyFolderIsReportedWithItsReason) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
    const std::string home = dir.File("home");
    std::filesystem::create_directories(home);
    // The other user must be able to pass through the temporary folder; otherwise the refusal
    // would come from there and not from the read-only home.
    ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(home.c_str(), 0555), 0);
    ScopedEnv readOnly("APPDATA", home);
    // The block runs in a child process, so giving up root does not touch the test process. Groups
    // and group ID go before the user ID, because after setuid the right to change them is gone.
    // Exit code 0 needs every condition at once: privileges dropped, set-up failed, korvel named
    // as the level, EACCES as the reason.
    EXPECT_EXIT(
        {
            const bool dropped = setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0;
            TELAppPaths::SetupReport report;
            const bool made = TELAppPaths::setupUserFiles(false, &report);
            std::exit(dropped && !made && report.folderNotMade == home + "/korvel" && report.folderError == EACCES
                          ? 0
                          : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(TELAppPathsTest, NewerDefaultsReplaceUserFilesAndKeepABackup) {
    struct Case {
        const char* file;
        std::optional<DbVersion> user;      // nullopt: no version table
        std::optional<DbVersion> defaults;  // nullopt: no version table
        bool reset;
        bool replaced;
    };
    // Without a reset a default wins by a higher version, major number first: 2.0 beats 1.9, while
    // 1.3 or 1.1 against a user's 1.3 changes nothing. A user file with no version loses to a
    // default that has one, except sorviconfig.dat, which is kept. With a reset the default wins
    // whatever the versions are, even 1.1 over 1.3 or no version over 5.0.
    const Case cases[] = {
        {"filtersdb.db", DbVersion{1, 2}, DbVersion{1, 3}, false, true},
        {"filtersdb.db", DbVersion{1, 9}, DbVersion{2, 0}, false, true},
        {"filtersdb.db", DbVersion{1, 3}, DbVersion{1, 3}, false, false},
        {"filtersdb.db", DbVersion{1, 3}, DbVersion{1, 1}, false, false},
        {"filtersdb.db", DbVersion{2, 0}, DbVersion{1, 9}, false, false},
        {"sessionsdb.db", std::nullopt, DbVersion{1, 0}, false, true},
        {"sessionsdb.db", std::nullopt, std::nullopt, false, false},
        {"sorviconfig.dat", std::nullopt, DbVersion{1, 0}, false, false},
        {"sorviconfig.dat", DbVersion{1, 0}, DbVersion{1, 1}, false, true},
        {"export_settings.dat", DbVersion{2, 0}, DbVersion{1, 5}, false, false},
        {"tfilegroup.dat", DbVersion{1, 0}, DbVersion{1, 0}, false, false},
        {"ohfilegroup.dat", DbVersion{1, 0}, DbVersion{1, 0}, false, false},
        {"ohfilegroup.dat", DbVersion{1, 0}, DbVersion{1, 0}, true, true},
        {"sorviconfig.dat", DbVersion{1, 3}, DbVersion{1, 1}, true, true},
        {"sessionsdb.db", DbVersion{5, 0}, std::nullopt, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.reset ? " reset" : ""));
        MakeUserFolder();
        MakeFile(User(c.file), "user", c.user);
        MakeFile(Default(c.file), "default", c.defaults);

        // The result is left unchecked: only one of the six defaults exists in each round, so the
        // set-up cannot be complete.
        TELAppPaths::setupUserFiles(c.reset);

        EXPECT_EQ(Origin(User(c.file)), c.replaced ? "default" : "user");
        EXPECT_EQ(Origin(User(c.file) + ".bak"), c.replaced ? "user" : "<none>");
        if (c.replaced) {
            EXPECT_EQ(Mode(User(c.file) + ".bak"), 0600u);
        }
        // Each row needs a clean start: a .bak from this round would spoil the next check, and
        // MakeFile cannot create its table twice in one file.
        std::filesystem::remove_all(userFolder);
        std::filesystem::remove(Default(c.file));
    }
}

TEST_F(TELAppPathsTest, MissingFilesAreCopiedAndMissingDefaultsReplaceNothing) {
    MakeUserFolder();
    MakeFile(Default("tfilegroup.dat"), "default", DbVersion{1, 0});
    MakeFile(User("filtersdb.db"), "user", std::nullopt);  // would lose to any readable default

    EXPECT_FALSE(TELAppPaths::setupUserFiles(false));  // five defaults are missing

    EXPECT_EQ(Origin(User("tfilegroup.dat")), "default");
    EXPECT_FALSE(Exists(User("tfilegroup.dat.bak")));
    EXPECT_EQ(Origin(User("filtersdb.db")), "user");
    EXPECT_FALSE(Exists(User("sorviconfig.dat")));

    // Nothing but the user files and the one backup-free copy is left behind.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(userFolder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"filtersdb.db", "tfilegroup.dat"}));
}

TEST_F(TELAppPathsTest, FilesInTheCurrentDirectoryAreNeverDefaults) {
    TELAppPaths::setDefaultFolders({});
    const std::string cwd = dir.File("cwd");
    std::filesystem::create_directories(cwd);
    // Version 9.0 would beat the user's 1.0, so a default taken from the current directory would
    // show in the marks below.
    for (const char* file : kSixFiles) MakeFile(cwd + "/" + file, "cwd", DbVersion{9, 0});
    MakeUserFolder();
    MakeFile(User("sorviconfig.dat"), "user", DbVersion{1, 0});
    MakeFile(User("filtersdb.db"), "user", DbVersion{1, 0});

    // The current directory belongs to the whole process. It is put back before the checks and
    // before the temporary folder is removed.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(cwd);
    TELAppPaths::setupUserFiles(false);
    const std::string found = TELAppPaths::defaultFilePath("sorviconfig.dat");
    std::filesystem::current_path(before);

    EXPECT_EQ(found.rfind(cwd, 0), std::string::npos) << found;
    for (const std::string& folder : TELAppPaths::defaultFolders()) EXPECT_EQ(folder.front(), '/') << folder;
    EXPECT_EQ(Origin(User("sorviconfig.dat")), "user");
    EXPECT_EQ(Origin(User("filtersdb.db")), "user");
    // Whether this file exists depends on the default folders of the machine, so the check is only
    // that it did not come from `cwd`.
    EXPECT_NE(Origin(User("export_settings.dat")), "cwd");
}

TEST_F(TELAppPathsTest, LockedFilesAreKeptWithinTheBusyTimeOut) {
    MakeUserFolder();
    MakeFile(User("filtersdb.db"), "user", DbVersion{1, 0});
    MakeFile(Default("filtersdb.db"), "default", DbVersion{2, 0});
    MakeFile(User("sessionsdb.db"), "user", std::nullopt);  // unreadable, but only because it is busy
    MakeFile(Default("sessionsdb.db"), "default", DbVersion{1, 0});
    // One lock lies on a default and the other on a user file. Without them both user files would
    // be replaced, 1.0 by 2.0 and the unversioned one by 1.0, as the second run shows.
    FileLock lockedDefault(Default("filtersdb.db"));
    FileLock lockedUser(User("sessionsdb.db"));
    ASSERT_TRUE(lockedDefault.Locked() && lockedUser.Locked());

    const auto start = std::chrono::steady_clock::now();
    TELAppPaths::setupUserFiles(false);
    const auto waited = std::chrono::steady_clock::now() - start;

    // One busy time-out for each locked file, and no more.
    EXPECT_LT(waited, std::chrono::milliseconds(2 * SQLiteDbC::kVersionBusyTimeoutMs + 1500));
    lockedDefault.Unlock();
    lockedUser.Unlock();
    EXPECT_EQ(Origin(User("filtersdb.db")), "user");
    EXPECT_EQ(Origin(User("sessionsdb.db")), "user");
    EXPECT_FALSE(Exists(User("sessionsdb.db.bak")));

    TELAppPaths::setupUserFiles(false);
    EXPECT_EQ(Origin(User("filtersdb.db")), "default");
    EXPECT_EQ(Origin(User("sessionsdb.db")), "default");
    EXPECT_EQ(Origin(User("sessionsdb.db.bak")), "user");
}

TEST_F(TELAppPathsTest, CopyReplacesTheTargetWhole) {
    const std::string from = dir.File("from");
    const std::string to = dir.File("to");
    // Long new content goes over a short old file, with 0644 set on the target: the copy must
    // bring all the content and end at 0600, not keep the old mode.
    std::ofstream(from, std::ios::binary) << std::string(200000, 'n');
    std::ofstream(to, std::ios::binary) << "old";
    chmod(to.c_str(), 0644);

    EXPECT_TRUE(TELAppPaths::copyFile(from, to));
    EXPECT_EQ(ReadText(to), std::string(200000, 'n'));
    EXPECT_EQ(Mode(to), 0600u);

    // A copy that fails for lack of a source must leave the earlier target as it was.
    EXPECT_FALSE(TELAppPaths::copyFile(dir.File("missing"), to));
    EXPECT_EQ(ReadText(to), std::string(200000, 'n'));
    EXPECT_FALSE(TELAppPaths::copyFile(from, dir.File("no/such/folder/to")));

    // Just the fixture's folder and the two files are expected: no temporary file remains, even
    // after the failed copies.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"defaults", "from", "to"}));
}
