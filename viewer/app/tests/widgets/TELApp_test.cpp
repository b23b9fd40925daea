/*
 * Starts the application again and again in one process and checks which message boxes come up and
 * which databases work afterwards. A first init usually makes healthy user files from the shipped
 * defaults; the test then spoils, locks or edits them and calls init a second time. The answer to
 * an expected box is queued before that call, because the box is modal and opens inside it.
 * TELApp's settings and databases are reached through static functions and outlive a test, so the
 * fixture removes the user folder before each one.
 */
#include "app/TELApp.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QMessageBox>
#include <cstdlib>
#include <optional>
#include <filesystem>
#include <fstream>

#include "ModalAnswerer.h"
#include "TelTestMain.h"
#include "app/TELAppPaths.h"
#include "app/TelSettings.h"
#include "foundation/tests/TestFolders.h"
#include "params/UniParamsDbC.h"
#include "params/tests/ParamsTestDb.h"
#include "storage/FiltersDb.h"
#include "storage/SessionsDb.h"

namespace {

namespace fs = std::filesystem;

class TELAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        TELAppPaths::setDefaultFolders({SORVI_DEFAULTS_DIR});
        // The shared main has pointed APPDATA into its own folder, so this does not reach the real
        // user's data.
        fs::remove_all(TELAppPaths::userDataFolder());
    }
    void TearDown() override { TELAppPaths::setDefaultFolders({}); }

    // A folder in place of a user file: the file cannot be opened.
    static void Spoil(const std::string& path) {
        fs::remove(path);
        fs::create_directories(path);
    }
    // Removes only the stored value; the parameter itself stays. init must have run before, since
    // sqlite3_open would create an empty database in place of a missing file and the DELETE would
    // find no tables.
    static void RemoveSetting(const char* key) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(TELAppPaths::configFilePath().c_str(), &db), SQLITE_OK);
        const std::string sql = std::string(
                                    "DELETE FROM param_value WHERE param_id = (SELECT param_id FROM "
                                    "parameter WHERE param_code_name = '") +
                                key + "')";
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    static bool SessionsWork() {
        StringC name;
        // Tests the pointer before the call, and checks the name as well as the result, so that
        // only a database with the default session in it counts as working.
        return TELApp::sessionsDb() && TELApp::sessionsDb()->getDefaultSessionName(name) && name == "Default";
    }
};

TEST_F(TELAppTest, AFirstStartMakesTheUserFilesAndOpensEverythingWithoutABox) {
    // No answer is queued: a start with nothing wrong must not open a box.
    viewertest::ModalAnswerer answerer;
    teltest::App().init();
    EXPECT_TRUE(answerer.Records().empty());
    ASSERT_NE(TELApp::settings(), nullptr);
    EXPECT_EQ(TELApp::settingsDatabase(), TELApp::settings()->database());
    EXPECT_EQ(TELApp::language(), 1);
    EXPECT_TRUE(fs::is_regular_file(TELApp::configFilePath().toStdString()));
    EXPECT_EQ(TELApp::filtersDbPath().toStdString(), TELAppPaths::userDataFolder() + "/filtersdb.db");
    StringC filter;
    EXPECT_TRUE(TELApp::filtersDb()->getDefaultFilterName(filter));
    EXPECT_TRUE(SessionsWork());
}

TEST_F(TELAppTest, AFilterDatabaseThatCannotBeOpenedIsShownAndTheSessionsStillOpen) {
    teltest::App().init();
    Spoil(TELAppPaths::filtersDbPath());
    viewertest::ModalAnswerer answerer;
    answerer.Next().Press("OK");
    teltest::App().init();
    ASSERT_EQ(answerer.Records().size(), 1u);
    EXPECT_EQ(answerer.Records()[0].title, "Error");
    EXPECT_TRUE(answerer.Records()[0].text.startsWith("Error initialising filter database. ERROR: "))
        << answerer.Records()[0].text.toStdString();
    // The fixed beginning is 43 characters long, so more than 44 means that a reason of at least
    // two characters follows it.
    EXPECT_GT(answerer.Records()[0].text.size(), 44);
    EXPECT_TRUE(SessionsWork());
}

TEST_F(TELAppTest, ASessionDatabaseThatCannotBeOpenedShowsItsOwnError) {
    teltest::App().init();
    Spoil(TELAppPaths::sessionsDbPath());
    viewertest::ModalAnswerer answerer;
    answerer.Next().Press("OK");
    teltest::App().init();
    ASSERT_EQ(answerer.Records().size(), 1u);
    // The expected reason comes from the very object that failed to open, which therefore has to
    // exist after a failed start.
    EXPECT_EQ(answerer.Records()[0].text, "Error initialising session database. ERROR: " +
                                              QString::fromUtf8(TELApp::sessionsDb()->lastError().CStr()));
    EXPECT_FALSE(SessionsWork());
}

// A user folder that cannot be made is named in one box with the reason: the
// databases that cannot open without it add no boxes of their own.
TEST_F(TELAppTest, AUserFolderThatCannotBeMadeIsNamedInOneBox) {
    const std::string plain = teltest::TestFolder() + "/plain";
    std::ofstream(plain) << "a file where a folder must be";
    // A name of 256 characters is one over the usual limit of 255 for a file name, so making this
    // folder fails for a different reason.
    const std::string tooLong = teltest::TestFolder() + "/" + std::string(256, 'n');
    const struct {
        std::optional<std::string> appData;
        std::string ending;  // of the box's text
    } cases[] = {
        // A home that is a plain file, of which mkdir says "File exists".
        {std::nullopt, "/.local/share/korvel/sorvi could not be created.\n" + plain + " is not a folder."},
        {tooLong, "nnn: File name too long"},
    };
    for (const auto& c : cases) {
        viewertest::ModalAnswerer answerer;
        answerer.Next().Press("OK");
        {
            // The variables hold for this init only. In the first case APPDATA and XDG_DATA_HOME
            // are unset, so the user folder falls below HOME, which is the plain file.
            testsupport::ScopedEnv appData("APPDATA", c.appData);
            testsupport::ScopedEnv xdg("XDG_DATA_HOME", std::nullopt);
            testsupport::ScopedEnv home("HOME", plain);
            teltest::App().init();
        }
        ASSERT_EQ(answerer.Records().size(), 1u) << c.ending;
        EXPECT_EQ(answerer.Records()[0].title, "Error");
        const std::string text = answerer.Records()[0].text.toStdString();
        EXPECT_TRUE(text.starts_with("The user folder " + teltest::TestFolder() + "/")) << text;
        EXPECT_TRUE(text.ends_with(c.ending)) << text;
        EXPECT_NE(TELApp::filtersDb(), nullptr);
        EXPECT_FALSE(SessionsWork());
    }
    fs::remove(plain);
}

// A damaged user file is replaced and kept as .bak, and the start says so,
// rather than the saved sessions or the settings just vanishing.
TEST_F(TELAppTest, DamagedUserFilesAreNamedAtStartWithTheirBackups) {
    teltest::App().init();
    const std::string sessions = TELAppPaths::sessionsDbPath();
    const std::string config = TELAppPaths::configFilePath();
    // Both streams are temporaries: each file is closed at the end of its statement, before init
    // looks at it. The second one writes nothing and leaves the settings file at 0 bytes.
    std::ofstream(sessions, std::ios::trunc) << "not a database at all, only text that fills a page";
    std::ofstream(config, std::ios::trunc).flush();
    viewertest::ModalAnswerer answerer;
    answerer.Next().Press("OK");
    teltest::App().init();
    ASSERT_EQ(answerer.Records().size(), 1u);
    EXPECT_EQ(answerer.Records()[0].title, "Warning");
    const QString expected =
        QString::fromStdString("The file " + sessions + " is damaged. It is kept as " + sessions +
                               ".bak, and the program uses its default copy instead.\n\nThe file " + config +
                               " is damaged. It is kept as " + config +
                               ".bak, and the program uses its default copy instead.");
    EXPECT_EQ(answerer.Records()[0].text, expected);
    EXPECT_TRUE(SessionsWork());
    // The size 0 shows that the emptied file itself was kept, not a copy of the default.
    EXPECT_EQ(fs::file_size(config + ".bak"), 0u);
    TelSettings fromDefaults;
    EXPECT_TRUE(fromDefaults.readConfiguration());

    answerer.Next().Press("OK");
    // With no default to copy, the damaged file cannot be replaced. The answerer goes on counting,
    // so the new box is record 1, and further boxes may follow it.
    TELAppPaths::setDefaultFolders({"/nonexistent"});
    std::ofstream(config, std::ios::trunc) << "damaged again";
    teltest::App().init();
    ASSERT_GE(answerer.Records().size(), 2u);
    EXPECT_EQ(answerer.Records()[1].text, QString::fromStdString("The file " + config +
                                                                 " is damaged, and no default copy could replace it. "
                                                                 "The program goes on without it."));
}

// Locked by another program at start: said so, and opened once the lock is gone.
TEST_F(TELAppTest, ASessionDatabaseLockedAtStartIsOpenedWhenNextNeeded) {
    teltest::App().init();
    viewertest::ModalAnswerer answerer;
    answerer.Next().Press("OK");
    {
        // The lock ends with this block. No init follows: SessionsWork asks for the database
        // again, and that must be enough to open it.
        paramstest::FileLock lock(TELAppPaths::sessionsDbPath());
        ASSERT_TRUE(lock.Locked());
        teltest::App().init();
    }
    ASSERT_EQ(answerer.Records().size(), 1u);
    EXPECT_EQ(answerer.Records()[0].text, "The session database " + TELApp::sessionsDbPath() +
                                              " is locked by another program. It is opened when it is next needed.");
    EXPECT_TRUE(SessionsWork());
}

TEST_F(TELAppTest, AMissingSettingIsShownWithTheFileAndTheDatabaseError) {
    teltest::App().init();
    RemoveSetting("SHOW_NO_COLUMN");
    viewertest::ModalAnswerer answerer;
    answerer.Next().Press("OK");
    teltest::App().init();
    ASSERT_EQ(answerer.Records().size(), 1u);
    const QString text = answerer.Records()[0].text;
    // Only the fixed parts are compared, as the number and the message text come from the
    // database.
    EXPECT_TRUE(text.startsWith("Error reading configuration. \r\nConfiguration file:\"" + TELApp::configFilePath() +
                                "\"\r\nLast database error: "))
        << text.toStdString();
    EXPECT_TRUE(text.contains(".\r\n Message : "));
}

TEST_F(TELAppTest, GermanWithoutCataloguesStaysEnglishWithoutAMessage) {
    teltest::App().init();
    ASSERT_TRUE(TELApp::settingsDatabase()->SetCurrentIntegerParameter("CHOOSE_LANGUAGE", 2));
    viewertest::ModalAnswerer answerer;
    teltest::App().init();
    EXPECT_EQ(TELApp::language(), 2);
    EXPECT_TRUE(answerer.Records().empty());
    // translate returns the source text when no catalogue has an entry, so unchanged texts show
    // that English stayed.
    EXPECT_EQ(QCoreApplication::translate("LogMDI", "&Refresh"), "&Refresh");
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), "&Yes");
}

}  // namespace
