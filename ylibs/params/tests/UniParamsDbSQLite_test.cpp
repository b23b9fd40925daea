#include "params/UniParamsDbSQLite.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ParamsTestDb.h"

using namespace paramstest;
using Strings = std::vector<std::string>;

namespace {

class ExampleDbTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = dir.File("example.db");
        ASSERT_EQ(RunSql(path, ExampleSql()), "");
        db = std::make_unique<TestDb>(path);
    }
    std::string Stored(const char* set, const char* param) {
        char* sql = sqlite3_mprintf(
            "SELECT param_value FROM param_value v, parameter p, param_value_set s WHERE v.param_id=p.param_id "
            "AND v.param_set_id=s.param_set_id AND p.param_code_name='%q' AND s.param_set_name='%q'",
            param, set);
        std::string value = QueryOne(path, sql);
        sqlite3_free(sql);
        return value;
    }

    TempDir dir;
    std::string path;
    std::unique_ptr<TestDb> db;
};

}  // namespace

TEST_F(ExampleDbTest, LoadReadsGroupsAndDefinitions) {
    ASSERT_TRUE(db->Load(0)) << db->GetErrorText().CStr();
    EXPECT_EQ(db->LastError(), UERR_NONE);
    ASSERT_NE(db->Group("network"), nullptr);
    EXPECT_EQ(db->Group("network")->GetId(), 2);
    EXPECT_STREQ(db->Group("security")->GetDisplayName().CStr(), "Security");

    UniParamC param;
    ASSERT_TRUE(db->FindParam("ListenPort", param));
    EXPECT_EQ(param.GetKind(), UNIPARAM_INTEGER);
    EXPECT_STREQ(param.GetDisplayName().CStr(), "Listen port");
    EXPECT_STREQ(param.GetGroupCodeName().CStr(), "network");
    EXPECT_EQ(param.GetMinValue().GetInt(), 1);
    EXPECT_EQ(param.GetMaxValue().GetInt(), 65535);

    ASSERT_TRUE(db->FindParam("ServerName", param));  // a string's range is a length range
    EXPECT_EQ(param.GetMinValue().GetKind(), UNIPARAM_INTEGER);
    EXPECT_EQ(param.GetMaxValue().GetInt(), 64);

    ASSERT_TRUE(db->FindParam("MaintenanceStart", param));
    EXPECT_STREQ(param.GetMinValue().GetText().CStr(), "2020-01-01 00:00.00");
    EXPECT_EQ(param.GetAttributes(), static_cast<uint32_t>(UNIPARAM_IS_ADVANCED));

    ASSERT_TRUE(db->FindParam("LogLevel", param));
    const UniParamEnumC* enums = nullptr;
    ASSERT_EQ(param.GetEnums(&enums), 5);
    EXPECT_STREQ(enums[3].name.CStr(), "Information");
    EXPECT_EQ(enums[3].value.GetInt(), 3);

    struct Case {
        const char* name;
        uint32_t attributes;
    };
    const Case cases[] = {
        {"TraceFlags", UNIPARAM_IS_ADVANCED | UNIPARAM_IS_HIDDEN},
        {"DbPassword", UNIPARAM_IS_WRITE_ONLY | UNIPARAM_IS_PASSWORD | UNIPARAM_IS_ENCRYPTED},
        {"LogPath", UNIPARAM_IS_PATH},
        {"WelcomeText", UNIPARAM_IS_MULTILINE},
        {"LicenseExpiry", UNIPARAM_IS_READ_ONLY},
        {"CertFingerprint", 0},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(db->FindParam(c.name, param)) << c.name;
        EXPECT_EQ(param.GetAttributes(), c.attributes) << c.name;
    }
    ASSERT_TRUE(db->FindParam("CertFingerprint", param));
    EXPECT_EQ(param.GetKind(), UNIPARAM_BINARY);
    EXPECT_EQ(param.GetMinValue().GetKind(), UNIPARAM_NONE);
    EXPECT_FALSE(db->FindParam("", param));
    EXPECT_FALSE(db->FindParam("listenport", param));
}

TEST_F(ExampleDbTest, ListsValuesInTreeOrderAndSkipsTheEncryptedOne) {
    ASSERT_TRUE(db->Load(0));
    Strings expected = {
        "ServerName=Ordo Server",
        "WelcomeText=Welcome to the Ordo Server.\nAuthorised use only.",
        "LicenseExpiry=2026-06-30 23:59.59",
        "ListenPort=4900",
        "LogLevel=2",
        "LogPath=/var/log/ordo",
        "MaxSessions=100",
        "MaintenanceStart=2024-01-07 02:00.00",
        "TraceFlags=0",
        "CertFingerprint=3c9a1f0e7b42d8566a0f9e13c2b7d4e0a1958f62",
    };
    EXPECT_EQ(db->Values(""), expected);
    EXPECT_EQ(db->LastError(), UERR_CRYPT_ERROR);
    EXPECT_EQ(db->Values("GLOBAL"), expected);
    EXPECT_EQ(db->Values("SiteNorth"), (Strings{"ServerName=Ordo North", "MaxSessions=250", "LogLevel=3"}));
    EXPECT_TRUE(db->Values("NoSuchSet").empty());
}

TEST_F(ExampleDbTest, SetNamesComeNewestFirstWithoutTheCurrentSet) {
    ASSERT_TRUE(db->Load(0));
    EXPECT_STREQ(db->GetCurrentSetName().CStr(), "GLOBAL");
    EXPECT_EQ(db->SetNames(), (Strings{"SiteSouth", "SiteNorth"}));
    EXPECT_STREQ(UniParamsDbC::NextSetName(nullptr).CStr(), "");
    EXPECT_TRUE(db->HasSet("SiteNorth"));
    EXPECT_FALSE(db->HasSet("Elsewhere"));
}

TEST_F(ExampleDbTest, SingleSetCache) {
    ASSERT_TRUE(db->Load(0));
    UniParamSetC* global = db->FindSet("GLOBAL");
    ASSERT_NE(global, nullptr);
    EXPECT_EQ(global->GetId(), 1);
    ASSERT_EQ(RunSql(path, "UPDATE param_value SET param_value='Changed' WHERE param_id=1 AND param_set_id=1"), "");
    // Answered from the cache: the outside change is not seen yet.
    EXPECT_EQ(db->FindSet("GLOBAL"), global);
    EXPECT_STREQ(global->Values().Find("ServerName")->GetText().CStr(), "Ordo Server");

    UniParamSetC* north = db->FindSet("SiteNorth");
    ASSERT_NE(north, nullptr);
    EXPECT_STREQ(north->GetName().CStr(), "SiteNorth");
    UniParamSetC* again = db->FindSet("GLOBAL");
    ASSERT_NE(again, nullptr);
    EXPECT_STREQ(again->Values().Find("ServerName")->GetText().CStr(), "Changed");

    EXPECT_EQ(db->FindSet(""), nullptr);
    EXPECT_EQ(db->FindSet("Elsewhere"), nullptr);
}

TEST_F(ExampleDbTest, ReadParamValueBuildsOneValue) {
    ASSERT_TRUE(db->Load(0));
    UniParamSetC* north = db->FindSet("SiteNorth");
    ASSERT_NE(north, nullptr);
    UniParamValueC value;
    ASSERT_TRUE(db->ReadParamValue(north, "MaxSessions", &value));
    EXPECT_EQ(value.GetInt(), 250);
    EXPECT_FALSE(db->ReadParamValue(north, "ListenPort", &value));
    UniParamSetC* global = db->FindSet("GLOBAL");
    EXPECT_FALSE(db->ReadParamValue(global, "DbPassword", &value));
    EXPECT_EQ(db->LastError(), UERR_CRYPT_ERROR);
}

TEST_F(ExampleDbTest, SetParamValueWritesTheTextForm) {
    ASSERT_TRUE(db->Load(0));
    struct Case {
        const char* set;
        const char* param;
        const char* text;
        const char* stored;
    };
    const Case cases[] = {
        {"GLOBAL", "ListenPort", "4910", "4910"},
        {"GLOBAL", "MaxSessions", "0x10", "16"},
        {"GLOBAL", "ServerName", "it's a'b", "it's a'b"},
        {"GLOBAL", "LogLevel", "4", "4"},
        {"GLOBAL", "MaintenanceStart", "  2030-02-03 04:05.06", "2030-02-03 04:05.06"},
        {"GLOBAL", "CertFingerprint", "00FF", "00ff"},
        {"SiteSouth", "LogPath", "D:\\logs", "D:\\logs"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(db->SetParamValue(c.set, c.param, c.text)) << c.param << " " << db->GetErrorText().CStr();
        EXPECT_EQ(Stored(c.set, c.param), c.stored) << c.param;
        EXPECT_STREQ(db->FindSet(c.set)->Values().Find(c.param)->GetText().CStr(), c.stored);
    }
}

TEST_F(ExampleDbTest, SetParamValueFailuresLeaveTheValue) {
    ASSERT_TRUE(db->Load(0));
    struct Case {
        const char* set;
        const char* param;
        const char* text;
        int error;
    };
    static const std::string tooLong(65, 'n');
    const Case cases[] = {
        {"Elsewhere", "ListenPort", "1", UERR_SET_NOT_FOUND},
        {"SiteNorth", "ListenPort", "1", UERR_PARAM_DOES_NOT_EXIST},
        {"GLOBAL", "NoSuchParam", "1", UERR_PARAM_DOES_NOT_EXIST},
        {"GLOBAL", "DbPassword", "secret", UERR_PARAM_DOES_NOT_EXIST},
        {"GLOBAL", "ListenPort", "abc", UERR_BAD_FORMAT},
        {"GLOBAL", "ListenPort", "2147483648", UERR_BAD_FORMAT},
        {"GLOBAL", "ListenPort", "70000", UERR_OUT_OF_RANGE},
        {"GLOBAL", "ListenPort", "0", UERR_OUT_OF_RANGE},
        {"GLOBAL", "LogLevel", "5", UERR_OUT_OF_RANGE},
        {"GLOBAL", "ServerName", "", UERR_OUT_OF_RANGE},
        {"GLOBAL", "ServerName", tooLong.c_str(), UERR_OUT_OF_RANGE},
        {"GLOBAL", "MaintenanceStart", "2019-12-31 23:59.59", UERR_OUT_OF_RANGE},
        {"GLOBAL", "MaintenanceStart", "2030-02-03", UERR_BAD_FORMAT},
        {"GLOBAL", "CertFingerprint", "abc", UERR_BAD_FORMAT},
    };
    for (const auto& c : cases) {
        std::string before = Stored(c.set, c.param);
        EXPECT_FALSE(db->SetParamValue(c.set, c.param, c.text)) << c.param << "=" << c.text;
        EXPECT_EQ(db->LastError(), c.error) << c.param << "=" << c.text;
        EXPECT_EQ(Stored(c.set, c.param), before);
    }
    EXPECT_STREQ(db->FindSet("GLOBAL")->Values().Find("ListenPort")->GetText().CStr(), "4900");
}

TEST_F(ExampleDbTest, WriteWithoutADatabaseRowKeepsTheErrorCode) {
    ASSERT_TRUE(db->Load(0));
    ASSERT_NE(db->FindSet("GLOBAL"), nullptr);
    ASSERT_EQ(RunSql(path, "DELETE FROM param_value WHERE param_id=4 AND param_set_id=1"), "");
    db->PresetError(UERR_DB_ERROR);
    EXPECT_FALSE(db->SetParamValue("GLOBAL", "ListenPort", "4911"));
    EXPECT_EQ(db->LastError(), UERR_DB_ERROR);
}

TEST_F(ExampleDbTest, AddParamValueChecksAndStores) {
    ASSERT_TRUE(db->Load(0));
    struct Case {
        const char* set;
        const char* param;
        const char* text;
        int error;
    };
    const Case cases[] = {
        {"SiteNorth", "NoSuchParam", "1", UERR_PARAM_DOES_NOT_EXIST},
        {"Elsewhere", "ListenPort", "1", UERR_SET_NOT_FOUND},
        {"SiteNorth", "ListenPort", "x1", UERR_BAD_FORMAT},
        {"SiteNorth", "ListenPort", "99999999999", UERR_BAD_FORMAT},
        {"SiteNorth", "ListenPort", "65536", UERR_OUT_OF_RANGE},
        {"SiteNorth", "LogLevel", "7", UERR_OUT_OF_RANGE},
        // No key for encrypted values: the value cannot be stored.
        {"SiteNorth", "DbPassword", "secret", UERR_PARAM_DOES_NOT_EXIST},
        // The set already holds a value of this parameter.
        {"GLOBAL", "ListenPort", "4000", UERR_DB_WRITE_ERROR},
    };
    for (const auto& c : cases) {
        db->PresetError(UERR_NONE);
        EXPECT_FALSE(db->AddParamValue(c.set, c.param, c.text)) << c.param << "=" << c.text;
        EXPECT_EQ(db->LastError(), c.error) << c.param << "=" << c.text;
    }
    EXPECT_EQ(QueryOne(path, "SELECT count(*) FROM param_value"), "17");
    EXPECT_STREQ(db->FindSet("GLOBAL")->Values().Find("ListenPort")->GetText().CStr(), "4900");

    ASSERT_TRUE(db->AddParamValue("SiteNorth", "ListenPort", "4902"));
    EXPECT_EQ(QueryOne(path, "SELECT param_value, value_index IS NOT NULL AND value_index = '' FROM param_value "
                             "WHERE param_id=4 AND param_set_id=2"),
              "4902|1");
    EXPECT_EQ(db->Values("SiteNorth"),
              (Strings{"ServerName=Ordo North", "MaxSessions=250", "LogLevel=3", "ListenPort=4902"}));
    EXPECT_TRUE(db->SetParamValue("SiteNorth", "ListenPort", "4903"));
    EXPECT_EQ(Stored("SiteNorth", "ListenPort"), "4903");
}

TEST_F(ExampleDbTest, QuotesInNamesAndValuesAreStoredExactly) {
    ASSERT_TRUE(db->Load(0));
    ASSERT_TRUE(db->AddSet("site'A"));
    EXPECT_TRUE(db->HasSet("site'A"));
    ASSERT_TRUE(db->AddParamValue("site'A", "ServerName", "a'b"));
    EXPECT_EQ(Stored("site'A", "ServerName"), "a'b");
    EXPECT_TRUE(db->SetParamValue("site'A", "ServerName", "c''d'"));
    EXPECT_EQ(Stored("site'A", "ServerName"), "c''d'");
    EXPECT_EQ(db->SetNames(), (Strings{"site'A", "SiteSouth", "SiteNorth"}));
    EXPECT_FALSE(db->HasSet("site' OR '1'='1"));
}

TEST_F(ExampleDbTest, DeleteParamValueAndDeleteSet) {
    ASSERT_TRUE(db->Load(0));
    ASSERT_TRUE(db->DeleteParamValue("SiteNorth", "MaxSessions"));
    EXPECT_EQ(Stored("SiteNorth", "MaxSessions"), "<none>");
    EXPECT_EQ(db->Values("SiteNorth"), (Strings{"ServerName=Ordo North", "MaxSessions=250 (deleted)", "LogLevel=3"}));
    EXPECT_FALSE(db->SetParamValue("SiteNorth", "MaxSessions", "20"));
    EXPECT_EQ(db->LastError(), UERR_PARAM_DOES_NOT_EXIST);
    EXPECT_FALSE(db->DeleteParamValue("SiteNorth", "NoSuchParam"));
    EXPECT_EQ(db->LastError(), UERR_PARAM_DOES_NOT_EXIST);
    EXPECT_FALSE(db->DeleteParamValue("Elsewhere", "ListenPort"));
    EXPECT_EQ(db->LastError(), UERR_SET_NOT_FOUND);

    ASSERT_TRUE(db->DeleteSet("SiteSouth"));
    EXPECT_EQ(QueryOne(path, "SELECT count(*) FROM param_value_set WHERE param_set_name='SiteSouth'"), "0");
    EXPECT_EQ(QueryOne(path, "SELECT count(*) FROM param_value WHERE param_set_id=3"), "0");
    EXPECT_EQ(db->FindSet("SiteSouth"), nullptr);
    EXPECT_FALSE(db->DeleteSet("SiteSouth"));
    EXPECT_EQ(db->LastError(), UERR_SET_NOT_FOUND);
    EXPECT_EQ(db->SetNames(), (Strings{"SiteNorth"}));
}

TEST_F(ExampleDbTest, FailedDeletesAreRolledBack) {
    ASSERT_TRUE(db->Load(0));
    ASSERT_EQ(RunSql(path, "CREATE TRIGGER keep BEFORE DELETE ON param_value BEGIN SELECT RAISE(ABORT, 'kept'); END;"),
              "");
    EXPECT_FALSE(db->DeleteSet("SiteNorth"));
    EXPECT_EQ(db->LastError(), UERR_DB_WRITE_ERROR);
    EXPECT_STREQ(db->GetErrorText().CStr(), "kept");
    EXPECT_EQ(QueryOne(path, "SELECT count(*) FROM param_value_set WHERE param_set_name='SiteNorth'"), "1");
    EXPECT_NE(db->FindSet("SiteNorth"), nullptr);

    EXPECT_FALSE(db->DeleteParamValue("SiteNorth", "LogLevel"));
    EXPECT_EQ(db->LastError(), UERR_DB_WRITE_ERROR);
    EXPECT_EQ(Stored("SiteNorth", "LogLevel"), "3");
    EXPECT_TRUE(db->SetParamValue("SiteNorth", "LogLevel", "1"));
}

TEST_F(ExampleDbTest, AnUpdateIsOneTransaction) {
    ASSERT_TRUE(db->Load(0));
    ASSERT_TRUE(db->BeginUpdate());
    // Reads come first, as in an import.
    EXPECT_TRUE(db->HasSet("GLOBAL"));
    EXPECT_TRUE(db->SetParamValue("GLOBAL", "ServerName", "Updated"));
    EXPECT_FALSE(db->HasSet("New"));
    EXPECT_TRUE(db->AddSet("New"));
    EXPECT_TRUE(db->AddParamValue("New", "ListenPort", "1234"));
    EXPECT_TRUE(db->SetParamValue("SiteNorth", "MaxSessions", "300"));
    EXPECT_FALSE(db->SetParamValue("SiteNorth", "MaxSessions", "0"));
    EXPECT_TRUE(db->HasSet("New"));
    // Nothing is visible to others before the end.
    EXPECT_EQ(Stored("GLOBAL", "ServerName"), "Ordo Server");
    EXPECT_EQ(QueryOne(path, "SELECT count(*) FROM param_value_set"), "3");
    ASSERT_TRUE(db->EndUpdate()) << db->GetErrorText().CStr();
    EXPECT_EQ(Stored("GLOBAL", "ServerName"), "Updated");
    EXPECT_EQ(Stored("New", "ListenPort"), "1234");
    EXPECT_EQ(Stored("SiteNorth", "MaxSessions"), "300");

    // An update that never ends is not kept.
    ASSERT_TRUE(db->BeginUpdate());
    EXPECT_TRUE(db->SetParamValue("GLOBAL", "ServerName", "Lost"));
    db.reset();
    EXPECT_EQ(Stored("GLOBAL", "ServerName"), "Updated");
}

TEST_F(ExampleDbTest, AFailedCommitIsReported) {
    ASSERT_TRUE(db->Load(0));
    ASSERT_TRUE(db->BeginUpdate());
    EXPECT_TRUE(db->SetParamValue("GLOBAL", "ListenPort", "4999"));
    {
        // A reader in the middle of its own transaction keeps the commit from finishing.
        sqlite3* reader = nullptr;
        ASSERT_EQ(sqlite3_open_v2(path.c_str(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM param_value;", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        EXPECT_FALSE(db->EndUpdate());
        EXPECT_EQ(db->LastError(), UERR_DB_GROUP_READ_ERROR);
        EXPECT_STREQ(db->GetErrorText().CStr(), "database is locked");
        sqlite3_close(reader);
    }
    EXPECT_EQ(Stored("GLOBAL", "ListenPort"), "4900");
    EXPECT_TRUE(db->BeginUpdate());
    EXPECT_TRUE(db->EndUpdate());  // nothing to commit
}

TEST_F(ExampleDbTest, AFailedDeleteInsideAnUpdateKeepsTheOtherWrites) {
    ASSERT_TRUE(db->Load(0));
    ASSERT_EQ(RunSql(path, "CREATE TRIGGER keep BEFORE DELETE ON param_value WHEN old.param_set_id=3 "
                           "BEGIN SELECT RAISE(ABORT, 'kept'); END;"),
              "");
    ASSERT_TRUE(db->BeginUpdate());
    EXPECT_TRUE(db->SetParamValue("GLOBAL", "ListenPort", "4999"));
    EXPECT_FALSE(db->DeleteSet("SiteSouth"));
    EXPECT_TRUE(db->DeleteParamValue("SiteNorth", "LogLevel"));
    EXPECT_TRUE(db->EndUpdate());
    EXPECT_EQ(Stored("GLOBAL", "ListenPort"), "4999");
    EXPECT_EQ(QueryOne(path, "SELECT count(*) FROM param_value_set WHERE param_set_name='SiteSouth'"), "1");
    EXPECT_EQ(Stored("SiteNorth", "LogLevel"), "<none>");
}

TEST_F(ExampleDbTest, SecondLoadDoesNotTouchTheFile) {
    ASSERT_TRUE(db->Load(0));
    ASSERT_EQ(remove(path.c_str()), 0);
    EXPECT_TRUE(db->Load(0));
}

TEST_F(ExampleDbTest, AllSetsMode) {
    ASSERT_TRUE(db->Load(UNIPARAMS_LOAD_ALL_SETS | UNIPARAMS_LOAD_SET_VALUES));
    UniParamSetC* north = db->FindSet("SiteNorth");
    ASSERT_NE(north, nullptr);
    EXPECT_EQ(db->FindSet("SiteNorth"), north);
    EXPECT_NE(north->Values().Find("MaxSessions"), nullptr);
    EXPECT_EQ(db->SetNames(), (Strings{"SiteNorth", "SiteSouth"}));
    ASSERT_TRUE(db->AddSet("Extra"));
    ASSERT_NE(db->FindSet("Extra"), nullptr);
    EXPECT_EQ(db->FindSet("Extra")->GetId(), 4);
    EXPECT_TRUE(db->AddParamValue("Extra", "LogLevel", "1"));
    EXPECT_EQ(db->Values("Extra"), (Strings{"LogLevel=1"}));
    EXPECT_TRUE(db->DeleteSet("Extra"));
    EXPECT_EQ(db->FindSet("Extra"), nullptr);
}

namespace {

class LoadTest : public ::testing::Test {
protected:
    // The example's tables without their rows.
    static std::string Schema() {
        std::string sql = ExampleSql();
        return sql.substr(0, sql.find("INSERT INTO")) + "COMMIT;";
    }
    TempDir dir;
};

}  // namespace

TEST_F(LoadTest, MissingFileIsOneAttemptAndCreatesNothing) {
    for (const std::string& missing : {dir.File("missing.db"), dir.File("no/folder/x.db")}) {
        TestDb db(missing);
        EXPECT_FALSE(db.Load(0));
        EXPECT_EQ(db.LastError(), UERR_DB_OPEN_ERROR);
        EXPECT_GT(db.GetErrorText().Length(), 0);
        EXPECT_TRUE(db.sleeps.empty());
        EXPECT_FALSE(Exists(missing));
    }
}

TEST_F(LoadTest, SQLite2FileIsRefusedAtOnce) {
    std::string old = dir.File("old.db");
    std::ofstream(old, std::ios::binary) << "** This file contains an SQLite 2.1 database **"
                                         << std::string(1000, '\0');
    TestDb db(old);
    EXPECT_FALSE(db.Load(0));
    EXPECT_EQ(db.LastError(), UERR_DB_OPEN_ERROR);
    EXPECT_NE(std::string(db.GetErrorText().CStr()).find("SQLite 2"), std::string::npos);
    EXPECT_TRUE(db.sleeps.empty());
}

TEST_F(LoadTest, LockedFileIsTriedNineTimes) {
    std::string path = dir.File("locked.db");
    ASSERT_EQ(RunSql(path, ExampleSql()), "");
    FileLock lock(path);
    TestDb db(path);
    EXPECT_FALSE(db.Load(0));
    EXPECT_EQ(db.LastError(), UERR_DB_OPEN_ERROR);
    EXPECT_STREQ(db.GetErrorText().CStr(), "database is locked");
    ASSERT_EQ(db.sleeps.size(), 8u);
    for (size_t i = 0; i < db.sleeps.size(); ++i) {
        int low = i % 2 == 0 ? 1000 : 501;
        int high = i % 2 == 0 ? 1499 : 1000;
        EXPECT_GE(db.sleeps[i], low) << i;
        EXPECT_LE(db.sleeps[i], high) << i;
    }
}

TEST_F(LoadTest, LockReleasedWhileWaiting) {
    std::string path = dir.File("locked.db");
    ASSERT_EQ(RunSql(path, ExampleSql()), "");
    FileLock lock(path);
    TestDb db(path);
    db.SetSleepFunction([&](int ms) {
        db.sleeps.push_back(ms);
        if (db.sleeps.size() == 3) lock.Unlock();
    });
    EXPECT_TRUE(db.Load(0)) << db.GetErrorText().CStr();
    EXPECT_EQ(db.sleeps.size(), 3u);
}

TEST_F(LoadTest, BrokenTables) {
    struct Case {
        const char* name;
        std::string sql;
        bool loads;
        int error;
    };
    const std::string schema = Schema();
    const std::string oneSet = "INSERT INTO param_value_set (param_set_name) VALUES ('GLOBAL');";
    const Case cases[] = {
        {"no sets", schema, false, UERR_DB_SETS_READ_ERROR},
        {"no param_group", schema + "DROP TABLE param_group;" + oneSet, false, UERR_DB_ERROR},
        {"no param_value_set", schema + "DROP TABLE param_value_set;", false, UERR_DB_SETS_READ_ERROR},
        {"groups unreadable, parameters read",
         schema + "ALTER TABLE param_group DROP COLUMN group_description;" + oneSet, true, UERR_DB_GROUP_READ_ERROR},
        {"type 4",
         schema + oneSet + "INSERT INTO param_group VALUES (1,'g','G','');"
                           "INSERT INTO parameter (param_id,param_code_name,param_type_id,group_id) VALUES "
                           "(1,'a',0,1),(2,'b',4,1),(3,'c',1,1);",
         false, UERR_DB_PARAM_READ_ERROR},
        {"no param_refdef, extra table",
         schema + oneSet + "DROP TABLE param_refdef; CREATE TABLE mine (x INTEGER);", true, UERR_NONE},
        {"not a parameter database", "CREATE TABLE other (x INTEGER);", false, UERR_DB_ERROR},
    };
    for (const auto& c : cases) {
        std::string path = dir.File(std::string(c.name) + ".db");
        ASSERT_EQ(RunSql(path, c.sql), "") << c.name;
        TestDb db(path);
        EXPECT_EQ(db.Load(0), c.loads) << c.name;
        EXPECT_EQ(db.LastError(), c.error) << c.name << ": " << db.GetErrorText().CStr();
        if (c.error != UERR_NONE) {
            EXPECT_GT(db.GetErrorText().Length(), 0) << c.name;
        }
    }
}

TEST_F(LoadTest, FailedLoadCanBeRepeated) {
    std::string path = dir.File("empty.db");
    ASSERT_EQ(RunSql(path, Schema()), "");
    TestDb db(path);
    EXPECT_FALSE(db.Load(0));
    EXPECT_EQ(db.LastError(), UERR_DB_SETS_READ_ERROR);
    ASSERT_EQ(RunSql(path, "INSERT INTO param_value_set (param_set_name) VALUES ('GLOBAL');"), "");
    EXPECT_TRUE(db.Load(0));
    EXPECT_TRUE(db.Values("").empty());
}

namespace {

// Small definitions for the checks and the tree order.
const char kChecksSql[] = R"(
INSERT INTO param_group VALUES (1, 'g', 'G', '');
INSERT INTO parameter (param_id, param_code_name, param_type_id, group_id) VALUES
    (1, 'b', 0, 1), (2, 'a', 0, 1), (3, 'ab', 0, 1), (4, 'ba', 0, 1),
    (5, 'short', 1, 1), (6, 'long', 1, 1), (7, 'e', 0, 1), (8, 'twice', 0, 1), (9, 'en', 0, 1),
    (10, 'badrange', 0, 1), (11, 'day', 2, 1), (12, 'blob', 3, 1), (13, 'word', 1, 1);
INSERT INTO param_range VALUES (5, '1', '2'), (6, '3', '10'), (8, '1', '5'), (8, '1', '9'),
    (10, '1', 'x'), (11, '2020-01-01 00:00.00', '2020-12-31 23:59.59'), (12, '00', 'ff');
INSERT INTO param_enum VALUES (7, 'one', '1'), (7, 'five', '5'),
    (9, 'first', '1'), (9, 'bad', 'x'), (9, 'third', '3'),
    (12, 'zero', '00'), (12, 'ones', 'ffff'), (13, 'yes', 'Yes'), (13, 'no', 'no');
INSERT INTO param_value_set (param_set_name) VALUES ('GLOBAL');
INSERT INTO param_value (param_id, param_set_id, param_value, value_index) VALUES
    (1, 1, '1', ''), (2, 1, '2', ''), (3, 1, '3', ''), (4, 1, '4', '');
)";

class ChecksTest : public LoadTest {
protected:
    void SetUp() override {
        path = dir.File("checks.db");
        ASSERT_EQ(RunSql(path, Schema() + kChecksSql), "");
        db = std::make_unique<TestDb>(path);
        ASSERT_TRUE(db->Load(0)) << db->GetErrorText().CStr();
    }
    bool Check(const char* name, const char* text) {
        UniParamC param;
        if (!db->FindParam(name, param)) return false;
        bool ok = false;
        UniParamValueC value(name, param.GetKind(), text, nullptr, &ok);
        return ok && db->CheckValue(name, value);
    }
    std::string path;
    std::unique_ptr<TestDb> db;
};

}  // namespace

TEST_F(ChecksTest, ValuesListInTreeOrder) { EXPECT_EQ(db->Values(""), (Strings{"b=1", "ba=4", "a=2", "ab=3"})); }

TEST_F(ChecksTest, RangesAndEnumerations) {
    struct Case {
        const char* param;
        const char* text;
        bool ok;
    };
    const Case cases[] = {
        {"short", "abc", false}, {"short", "ab", true}, {"short", "", false},
        {"long", "abc", true},   {"long", "ab", false}, {"long", "abcdefghij", true},
        {"long", "abcdefghijk", false},
        {"e", "5", true},        {"e", "4", false},     {"e", "1", true},
        {"twice", "100", true},  // two range rows: no range
        {"badrange", "100", true},
        {"en", "3", true},       {"en", "2", false},
        {"day", "2020-06-01 00:00.00", true}, {"day", "2021-01-01 00:00.00", false},
        {"blob", "ffff", true},  {"blob", "FFFF", true}, {"blob", "ff", false},
        {"word", "Yes", true},   {"word", "yes", false},
        {"nosuch", "1", false},
    };
    for (const auto& c : cases) EXPECT_EQ(Check(c.param, c.text), c.ok) << c.param << "=" << c.text;

    UniParamC param;
    ASSERT_TRUE(db->FindParam("twice", param));
    EXPECT_EQ(param.GetMinValue().GetKind(), UNIPARAM_NONE);
    ASSERT_TRUE(db->FindParam("blob", param));
    EXPECT_EQ(param.GetMaxValue().GetKind(), UNIPARAM_NONE);
}

TEST_F(ChecksTest, UnparsableEnumerationEntryIsLeftOut) {
    UniParamC param;
    ASSERT_TRUE(db->FindParam("en", param));
    const UniParamEnumC* enums = nullptr;
    ASSERT_EQ(param.GetEnums(&enums), 2);
    EXPECT_STREQ(enums[0].name.CStr(), "first");
    EXPECT_STREQ(enums[1].name.CStr(), "third");
}

TEST_F(ChecksTest, RangeAndEnumReadsOnTheOpenFile) {
    int count = -1;
    EXPECT_EQ(db->ReadEnums("e", UNIPARAM_INTEGER, 7, &count), nullptr);  // the file is closed after Load
    EXPECT_EQ(count, 0);
    StringC low, high;
    EXPECT_FALSE(db->ReadRange("short", 5, &low, &high));
}
