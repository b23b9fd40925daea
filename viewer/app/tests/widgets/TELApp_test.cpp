#include "app/TELApp.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QMessageBox>
#include <filesystem>

#include "ModalAnswerer.h"
#include "TelTestMain.h"
#include "app/TELAppPaths.h"
#include "app/TelSettings.h"
#include "params/UniParamsDbC.h"
#include "storage/FiltersDb.h"
#include "storage/SessionsDb.h"

namespace {

namespace fs = std::filesystem;

class TELAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        TELAppPaths::setDefaultFolders({SORVI_DEFAULTS_DIR});
        fs::remove_all(TELAppPaths::userDataFolder());
    }
    void TearDown() override { TELAppPaths::setDefaultFolders({}); }

    // A folder in place of a user file: the file cannot be opened.
    static void Spoil(const std::string& path) {
        fs::remove(path);
        fs::create_directories(path);
    }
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
        return TELApp::sessionsDb() && TELApp::sessionsDb()->getDefaultSessionName(name) && name == "Default";
    }
};

TEST_F(TELAppTest, AFirstStartMakesTheUserFilesAndOpensEverythingWithoutABox) {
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
    EXPECT_EQ(answerer.Records()[0].text, "Error initialising session database. ERROR: " +
                                              QString::fromUtf8(TELApp::sessionsDb()->lastError().CStr()));
    EXPECT_FALSE(SessionsWork());
}

TEST_F(TELAppTest, AMissingSettingIsShownWithTheFileAndTheDatabaseError) {
    teltest::App().init();
    RemoveSetting("SHOW_NO_COLUMN");
    viewertest::ModalAnswerer answerer;
    answerer.Next().Press("OK");
    teltest::App().init();
    ASSERT_EQ(answerer.Records().size(), 1u);
    const QString text = answerer.Records()[0].text;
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
    EXPECT_EQ(QCoreApplication::translate("LogMDI", "&Refresh"), "&Refresh");
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), "&Yes");
}

}  // namespace
