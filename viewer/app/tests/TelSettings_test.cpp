/*
 * Checks how the settings object reads the user's sorviconfig.dat, what it falls back to and how
 * it writes back. The fixture copies the shipped file into a temporary user folder; tests change
 * stored values with SQL first and then let a new TelSettings read them. A second reader object
 * shows what reached the file. The language is an exception, being asked from the loaded model
 * again while there is one. The last test leaves TelSettings aside and lets the ordoparam program
 * list the keys of the shipped files.
 */
#include "app/TelSettings.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "AppDataTestFiles.h"
#include "app/TELAppPaths.h"
#include "params/UniParamsDbC.h"

using namespace appdatatest;

namespace {

using Getter = bool (TelSettings::*)() const;

struct Flag {
    const char* key;
    Getter get;
};

// The flags that have a getter; AUTOLOAD_DEFAULT_FILTER is only kept.
const Flag kFlags[] = {
    {"SHOW_NO_COLUMN", &TelSettings::showNoColumn},
    {"SHOW_PARTNER_COLUMN", &TelSettings::showPartnerColumn},
    {"SHOW_TIME_COLUMN", &TelSettings::showTimeColumn},
    {"SHOW_SOURCE_COLUMN", &TelSettings::showSourceColumn},
    {"SHOW_EVENT_COLUMN", &TelSettings::showEventColumn},
    {"SHOW_LOG_SOURCE_COLUMN", &TelSettings::showLogSourceColumn},
    {"SHOW_CLASS_COLUMN", &TelSettings::showClassColumn},
    {"SHOW_LOG_FILE_COLUMN", &TelSettings::showLogFileColumn},
    {"USE_SQLITE_STORAGE", &TelSettings::useSQLiteStorage},
    {"AUTOLOAD_DEFAULT_SESSION", &TelSettings::autoloadDefaultSession},
};

// Serves both the shipped file and an object that could not load one, so the values built into
// TelSettings and those in the shipped file have to agree.
void ExpectDefaults(TelSettings& settings) {
    for (const Flag& flag : kFlags) {
        EXPECT_EQ((settings.*flag.get)(), std::string(flag.key) != "USE_SQLITE_STORAGE") << flag.key;
    }
    EXPECT_EQ(settings.language(), 1);
    EXPECT_STREQ(settings.tavoPath().CStr(), "");
}

// A separator at the end adds no empty part: "a,b," gives "a" and "b". An empty text gives no
// parts.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, separator);) parts.push_back(part);
    return parts;
}

class TelSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(dir.File("appdata/korvel/sorvi"));
        ASSERT_TRUE(TELAppPaths::copyFile(SORVI_DEFAULTS_DIR "/sorviconfig.dat", config));
    }

    // Changes the stored GLOBAL value of a parameter, or removes it.
    void Store(const std::string& key, const std::string& value) { Change("UPDATE param_value SET param_value = '" + value + "'", key); }
    void Remove(const std::string& key) { Change("DELETE FROM param_value", key); }
    // Key and value enter the SQL unescaped. A misspelt key does not fail: the inner SELECT finds
    // nothing, no row matches, and the statement succeeds without a change.
    void Change(const std::string& statement, const std::string& key) {
        ASSERT_EQ(RunSql(config, statement + " WHERE param_id = (SELECT param_id FROM parameter WHERE param_code_name = '" +
                                     key + "')"),
                  "");
    }

    TempDir dir;
    ScopedEnv appData{"APPDATA", dir.File("appdata")};
    std::string config = dir.File("appdata/korvel/sorvi/sorviconfig.dat");
};

}  // namespace

TEST_F(TelSettingsTest, ShippedFileAndMissingFileGiveTheDefaults) {
    TelSettings shipped;
    EXPECT_EQ(shipped.database(), nullptr);
    EXPECT_TRUE(shipped.readConfiguration()) << shipped.lastError().CStr();
    EXPECT_NE(shipped.database(), nullptr);
    ExpectDefaults(shipped);

    std::filesystem::remove(config);
    TelSettings missing;
    EXPECT_FALSE(missing.readConfiguration());
    EXPECT_STREQ(missing.lastError().CStr(), "");  // no message for a file that cannot be loaded
    ExpectDefaults(missing);
    // SQLite by default creates a missing database when it opens one, so this checks that reading
    // leaves no empty file behind.
    EXPECT_FALSE(Exists(config));
}

TEST_F(TelSettingsTest, FlagsAreTrueAboveZero) {
    for (const char* stored : {"-1", "0", "1", "2"}) {
        for (const Flag& flag : kFlags) Store(flag.key, stored);
        TelSettings settings;
        ASSERT_TRUE(settings.readConfiguration()) << settings.lastError().CStr();
        for (const Flag& flag : kFlags) EXPECT_EQ((settings.*flag.get)(), atoi(stored) > 0) << flag.key << "=" << stored;
    }

    for (const Flag& flag : kFlags) Store(flag.key, "1");
    // With equal values a getter tied to the wrong key would pass, so one zero among ones shows
    // that SHOW_TIME_COLUMN reaches its own getter and no other in the table.
    Store("SHOW_TIME_COLUMN", "0");
    TelSettings settings;
    ASSERT_TRUE(settings.readConfiguration());
    for (const Flag& flag : kFlags) {
        EXPECT_EQ((settings.*flag.get)(), std::string(flag.key) != "SHOW_TIME_COLUMN") << flag.key;
    }
}

TEST_F(TelSettingsTest, MissingKeyStopsTheReadingWithTheErrorText) {
    // These four are read before SHOW_NO_COLUMN, so their zeros arrive; the reading order is thus
    // part of what is pinned here.
    for (const char* before : {"SHOW_CLASS_COLUMN", "SHOW_TIME_COLUMN", "SHOW_LOG_FILE_COLUMN", "SHOW_EVENT_COLUMN"}) {
        Store(before, "0");
    }
    // These three come after the missing key. Each is stored with a value unlike its default, so
    // the defaults found below show that they were not read.
    Store("SHOW_LOG_SOURCE_COLUMN", "0");
    Store("USE_SQLITE_STORAGE", "1");
    Store("TAVO_PATH", "/srv/tavo");
    Remove("SHOW_NO_COLUMN");

    TelSettings settings;
    EXPECT_FALSE(settings.readConfiguration());

    EXPECT_FALSE(settings.showClassColumn());
    EXPECT_FALSE(settings.showTimeColumn());
    EXPECT_FALSE(settings.showLogFileColumn());
    EXPECT_FALSE(settings.showEventColumn());
    EXPECT_TRUE(settings.showNoColumn());
    EXPECT_TRUE(settings.showLogSourceColumn());
    EXPECT_FALSE(settings.useSQLiteStorage());
    EXPECT_STREQ(settings.tavoPath().CStr(), "");

    // The model stays loaded after the failure, so the error number and text can still be fetched
    // from it to build the expected message.
    const UniParamsDbC* db = settings.database();
    ASSERT_NE(db, nullptr);
    const std::string expected = "Error reading configuration. \r\nConfiguration file:\"" + config +
                                 "\"\r\nLast database error: " + std::to_string(db->LastError()) +
                                 ".\r\n Message : " + db->GetErrorText().CStr();
    EXPECT_EQ(settings.lastError().CStr(), expected);
}

TEST_F(TelSettingsTest, TavoPathIsWrittenToTheFile) {
    TelSettings unread;
    EXPECT_FALSE(unread.setTavoPath("/srv/kept"));  // nothing loaded to write to
    EXPECT_STREQ(unread.tavoPath().CStr(), "/srv/kept");

    TelSettings settings;
    ASSERT_TRUE(settings.readConfiguration());
    // The apostrophe would end an SQL string literal early if the path were neither escaped nor
    // bound.
    const char* path = "/srv/tavo logs/it's here";
    EXPECT_TRUE(settings.setTavoPath(path));
    EXPECT_STREQ(settings.tavoPath().CStr(), path);

    TelSettings reader;
    ASSERT_TRUE(reader.readConfiguration());
    EXPECT_STREQ(reader.tavoPath().CStr(), path);
}

TEST_F(TelSettingsTest, LanguageIsReadAgainFromTheLoadedModel) {
    TelSettings settings;
    ASSERT_TRUE(settings.readConfiguration());
    EXPECT_EQ(settings.language(), 1);
    // Changes the loaded model behind the object's back; the next language() has to give 2 without
    // another readConfiguration. That call also leaves the 2 that is returned after the release.
    ASSERT_TRUE(settings.database()->SetCurrentIntegerParameter("CHOOSE_LANGUAGE", 2));
    EXPECT_EQ(settings.language(), 2);

    EXPECT_TRUE(settings.releaseDatabase());
    EXPECT_EQ(settings.database(), nullptr);
    EXPECT_EQ(settings.language(), 2);  // the value last read
}

TEST(ShippedParameterFiles, OrdoparamListsTheirKeys) {
    struct Case {
        const char* file;
        std::vector<std::string> keys;
    };
    // The key lists must stay in sorted order, since the program's output is sorted before the
    // comparison.
    const Case cases[] = {
        {"sorviconfig.dat",
         {"AUTOLOAD_DEFAULT_FILTER", "AUTOLOAD_DEFAULT_SESSION", "CHOOSE_LANGUAGE", "SHOW_CLASS_COLUMN",
          "SHOW_EVENT_COLUMN", "SHOW_LOG_FILE_COLUMN", "SHOW_LOG_SOURCE_COLUMN", "SHOW_NO_COLUMN",
          "SHOW_PARTNER_COLUMN", "SHOW_SOURCE_COLUMN", "SHOW_TIME_COLUMN", "TAVO_PATH", "USE_SQLITE_STORAGE"}},
        {"export_settings.dat",
         {"CSV_QUOTA", "CSV_SEPARATOR", "REPORT_TYPE", "TR_LINE_PER_PAGE", "TR_MAX_COLUMN_WIDTH",
          "TR_MAX_LINE_WIDTH", "TR_MIN_COLUMN_WIDTH", "TR_PRINT_HEAD", "TR_PRINT_PAGE_NUMBER", "TR_SHOW_BORDERS",
          "TR_USE_FORM_FEED", "TR_USE_PAGES"}},
        {"tfilegroup.dat",
         {"DAY_MATCH", "FILTER_MATCH", "G_DATE_FROM", "G_DATE_TO", "G_DIRECTORY", "G_FILTER", "G_NOT_OLDER",
          "MONTH_MATCH", "REGEX_PATTERN", "YEAR_MATCH"}},
        {"ohfilegroup.dat",
         {"DAY_MATCH", "FILTER_MATCH", "G_DATE_FROM", "G_DATE_TO", "G_DIRECTORY", "G_FILTER", "G_NOT_OLDER",
          "MONTH_MATCH", "REGEX_PATTERN", "YEAR_MATCH"}},
    };
    for (const Case& c : cases) {
        const std::string command = std::string("'") + ORDOPARAM_BINARY + "' --db-type sqlite --db '" +
                                    SORVI_DEFAULTS_DIR + "/" + c.file + "' --mode list";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string out;
        char buffer[4096];
        // Reads to the end before pclose, so a long list cannot leave the program stuck on a full
        // pipe.
        for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, got);
        const int status = pclose(pipe);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.file << ": " << status;

        // The output is split at commas alone, so a line break at the end would stay in the last
        // key and fail the comparison.
        std::vector<std::string> keys = Split(out, ',');
        std::sort(keys.begin(), keys.end());
        EXPECT_EQ(keys, c.keys) << c.file << ": " << out;
    }
}
