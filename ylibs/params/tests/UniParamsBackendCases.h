#pragma once

// One set of cases for every parameter back end: the SQLite file back end,
// the ODBC back end on the SQLite ODBC driver and on PostgreSQL, and the
// remote back end through the test server, each on the example database.
// Where the back ends differ by design, a case says so. A test program
// instantiates BackendTest with the kinds it defines MakeBackend for.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "params/UniParamsDbC.h"
#include "params/tests/ParamsTestSources.h"

namespace paramstest {

using Strings = std::vector<std::string>;

// What the tests reach of a back end beyond its public face.
class TestAccess {
public:
    virtual ~TestAccess() = default;
    virtual void PresetError(int code) = 0;
    virtual const UniParamGroupC* Group(const char* name) const = 0;
    // How often the values of a set were read.
    virtual int SetReads() const = 0;
};

template <typename Base>
class Opened : public Base, public TestAccess {
public:
    void PresetError(int code) override { this->SetError(code, "preset"); }
    const UniParamGroupC* Group(const char* name) const override { return this->groups_.Find(name); }
    int SetReads() const override { return setReads_; }
    bool ReadSetValues(UniParamSetC* set) override {
        ++setReads_;
        return Base::ReadSetValues(set);
    }

private:
    int setReads_ = 0;
};

// A new back end of the kind on the source's database; what it needs beside
// it (a server, a connection) goes to *stack, which outlives it. Each test
// program defines it for the kinds it instantiates.
std::unique_ptr<UniParamsDbC> MakeBackend(const std::string& kind, ParamsTestSource& source,
                                          std::shared_ptr<void>* stack);

inline std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("''") : std::string(1, c);
    return quoted + "'";
}

class BackendTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        // The remote back end reads the SQLite file through the test server.
        source = std::make_unique<ParamsTestSource>(Remote() ? "sqlite" : GetParam());
        ODBC_REQUIRE_SOURCE(source->Requirement());
        ASSERT_EQ(source->Error(), "");
        db = MakeDb();
    }

    std::unique_ptr<UniParamsDbC> MakeDb() {
        std::unique_ptr<UniParamsDbC> made = MakeBackend(GetParam(), *source, &stack);
        made->SetConnectionInfo(source->Database().c_str(), source->User().c_str(), source->Password().c_str());
        return made;
    }

    TestAccess& Access() { return dynamic_cast<TestAccess&>(*db); }
    bool Odbc() const { return source->IsOdbc(); }
    bool Remote() const { return GetParam() == "remote"; }
    // Back ends that read the range, enumeration and set tables into caches at Load.
    bool Cached() const { return Odbc() || Remote(); }

    std::string Stored(const std::string& set, const std::string& param) {
        return source->One(
            "SELECT param_value FROM param_value v, parameter p, param_value_set s WHERE v.param_id=p.param_id "
            "AND v.param_set_id=s.param_set_id AND p.param_code_name=" +
            Quote(param) + " AND s.param_set_name=" + Quote(set));
    }
    std::string Text(const char* set, const char* param) {
        UniParamSetC* found = db->FindSet(set);
        UniParamValueC* value = found ? found->Values().Find(param) : nullptr;
        return value ? value->GetText().CStr() : "<none>";
    }

    // Makes the database refuse to delete stored values (of set 3 only, when asked).
    void RefuseValueDeletes(bool onlySet3) {
        std::string when = onlySet3 ? "old.param_set_id=3" : "1=1";
        if (!source->IsPostgres()) {
            ASSERT_EQ(source->Exec("CREATE TRIGGER keep BEFORE DELETE ON param_value WHEN " + when +
                                   " BEGIN SELECT RAISE(ABORT, 'kept'); END;"),
                      "");
            return;
        }
        ASSERT_EQ(source->Exec("CREATE FUNCTION keep() RETURNS trigger LANGUAGE plpgsql AS "
                               "$$BEGIN RAISE EXCEPTION 'kept'; END$$"),
                  "");
        ASSERT_EQ(source->Exec("CREATE TRIGGER keep BEFORE DELETE ON param_value FOR EACH ROW WHEN (" + when +
                               ") EXECUTE FUNCTION keep()"),
                  "");
    }

    std::unique_ptr<ParamsTestSource> source;
    std::shared_ptr<void> stack;
    std::unique_ptr<UniParamsDbC> db;
};

inline std::string KindName(const ::testing::TestParamInfo<std::string>& info) { return info.param; }


TEST_P(BackendTest, LoadReadsGroupsAndDefinitions) {
    ASSERT_TRUE(db->Load(0)) << db->GetErrorText().CStr();
    EXPECT_EQ(db->LastError(), UERR_NONE);
    ASSERT_NE(Access().Group("network"), nullptr);
    EXPECT_EQ(Access().Group("network")->GetId(), 2);
    EXPECT_STREQ(Access().Group("security")->GetDisplayName().CStr(), "Security");
    EXPECT_STREQ(Access().Group("logging")->GetDescription().CStr(), "Event log settings");

    UniParamC param;
    ASSERT_TRUE(db->FindParam("ListenPort", param));
    EXPECT_EQ(param.GetKind(), UNIPARAM_INTEGER);
    EXPECT_STREQ(param.GetDisplayName(), "Listen port");
    EXPECT_STREQ(param.GetDescription(), "TCP port for client connections");
    EXPECT_STREQ(param.GetGroupCodeName(), "network");
    EXPECT_EQ(param.GetMinValue().GetInt(), 1);
    EXPECT_EQ(param.GetMaxValue().GetInt(), 65535);

    ASSERT_TRUE(db->FindParam("ServerName", param));  // a string's range is a length range
    EXPECT_EQ(param.GetMinValue().GetKind(), UNIPARAM_INTEGER);
    EXPECT_EQ(param.GetMaxValue().GetInt(), 64);

    ASSERT_TRUE(db->FindParam("MaintenanceStart", param));
    EXPECT_STREQ(param.GetMinValue().GetText().CStr(), "2020-01-01 00:00.00");
    EXPECT_STREQ(param.GetMaxValue().GetText().CStr(), "2037-12-31 23:59.59");

    ASSERT_TRUE(db->FindParam("LogLevel", param));
    const UniParamEnumC* enums = nullptr;
    ASSERT_EQ(param.GetEnums(&enums), 5);
    EXPECT_STREQ(enums[0].name.CStr(), "Off");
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
        {"MaintenanceStart", UNIPARAM_IS_ADVANCED},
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

TEST_P(BackendTest, SecondLoadDoesNotTouchTheDatabase) {
    ASSERT_TRUE(db->Load(0));
    ASSERT_EQ(source->Exec("DROP TABLE param_value_set"), "");
    EXPECT_TRUE(db->Load(0));
}

TEST_P(BackendTest, ListsValuesInTreeOrderAndSkipsTheEncryptedOne) {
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
    EXPECT_EQ(Values(*db, ""), expected);
    EXPECT_EQ(db->LastError(), UERR_CRYPT_ERROR);
    EXPECT_EQ(Values(*db, "GLOBAL"), expected);
    EXPECT_EQ(Values(*db, "SiteNorth"), (Strings{"ServerName=Ordo North", "MaxSessions=250", "LogLevel=3"}));
    EXPECT_TRUE(Values(*db, "NoSuchSet").empty());
}

// The SQLite back end lists the sets newest row first; the ODBC one lists
// them from its set cache, in the order of the hash of their ids.
TEST_P(BackendTest, SetNamesLeaveOutTheCurrentSet) {
    ASSERT_TRUE(db->Load(0));
    EXPECT_STREQ(db->GetCurrentSetName().CStr(), "GLOBAL");
    EXPECT_EQ(SetNames(*db), Cached() ? (Strings{"SiteNorth", "SiteSouth"}) : (Strings{"SiteSouth", "SiteNorth"}));
    EXPECT_STREQ(UniParamsDbC::NextSetName(nullptr).CStr(), "");
    EXPECT_TRUE(db->HasSet("SiteNorth"));
    EXPECT_FALSE(db->HasSet("Elsewhere"));
}

TEST_P(BackendTest, SingleSetCache) {
    ASSERT_TRUE(db->Load(0));
    UniParamSetC* global = db->FindSet("GLOBAL");
    ASSERT_NE(global, nullptr);
    EXPECT_EQ(global->GetId(), 1);
    ASSERT_EQ(source->Exec("UPDATE param_value SET param_value='Changed' WHERE param_id=1 AND param_set_id=1"), "");
    // Answered from the cache: the outside change is not seen yet.
    EXPECT_EQ(db->FindSet("GLOBAL"), global);
    EXPECT_STREQ(global->Values().Find("ServerName")->GetText().CStr(), "Ordo Server");

    UniParamSetC* north = db->FindSet("SiteNorth");
    ASSERT_NE(north, nullptr);
    EXPECT_STREQ(north->GetName().CStr(), "SiteNorth");
    EXPECT_EQ(north->GetId(), 2);
    EXPECT_EQ(Text("GLOBAL", "ServerName"), "Changed");

    EXPECT_EQ(db->FindSet(""), nullptr);
    EXPECT_EQ(db->FindSet("Elsewhere"), nullptr);
}

TEST_P(BackendTest, ReadParamValueBuildsOneValue) {
    ASSERT_TRUE(db->Load(0));
    UniParamSetC* north = db->FindSet("SiteNorth");
    ASSERT_NE(north, nullptr);
    UniParamValueC value;
    ASSERT_TRUE(db->ReadParamValue(north, "MaxSessions", &value));
    EXPECT_EQ(value.GetInt(), 250);
    EXPECT_FALSE(db->ReadParamValue(north, "ListenPort", &value));
    EXPECT_FALSE(db->ReadParamValue(north, "x' OR 'a'='a", &value));
    UniParamSetC* global = db->FindSet("GLOBAL");
    ASSERT_TRUE(db->ReadParamValue(global, "WelcomeText", &value));
    EXPECT_STREQ(value.GetText().CStr(), "Welcome to the Ordo Server.\nAuthorised use only.");
    EXPECT_FALSE(db->ReadParamValue(global, "DbPassword", &value));
    // A stored value that cannot be deciphered, on every back end.
    EXPECT_EQ(db->LastError(), UERR_CRYPT_ERROR);
    // The set read last replaced SiteNorth in the single-set cache.
    north = db->FindSet("SiteNorth");
    ASSERT_NE(north, nullptr);
    EXPECT_FALSE(db->ReadParamValue(north, "ListenPort", &value));
    EXPECT_EQ(db->LastError(), UERR_PARAM_DOES_NOT_EXIST);
}

TEST_P(BackendTest, SetParamValueWritesTheTextForm) {
    ASSERT_TRUE(db->Load(0));
    struct Case {
        const char* set;
        const char* param;
        std::string text;
        std::string stored;
    };
    const std::string longText(4000, 'w');
    const Case cases[] = {
        {"GLOBAL", "ListenPort", "4910", "4910"},
        {"GLOBAL", "MaxSessions", "0x10", "16"},
        {"GLOBAL", "ServerName", "it's a'b", "it's a'b"},
        {"GLOBAL", "ServerName", "a'b", "a'b"},
        {"GLOBAL", "LogPath", "C:\\new\\", "C:\\new\\"},
        {"GLOBAL", "LogPath", "\\'; DELETE FROM param_value; --", "\\'; DELETE FROM param_value; --"},
        {"GLOBAL", "WelcomeText", "first\nsecond\n", "first\nsecond\n"},
        {"GLOBAL", "WelcomeText", longText, longText},
        {"GLOBAL", "LogLevel", "4", "4"},
        {"GLOBAL", "MaintenanceStart", "  2030-02-03 04:05.06", "2030-02-03 04:05.06"},
        {"GLOBAL", "CertFingerprint", "00FF", "00ff"},
        {"SiteSouth", "LogPath", "D:\\logs", "D:\\logs"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(db->SetParamValue(c.set, c.param, c.text.c_str())) << c.param << " " << db->GetErrorText().CStr();
        EXPECT_EQ(Stored(c.set, c.param), c.stored) << c.param;
        EXPECT_EQ(Text(c.set, c.param), c.stored);
    }
    EXPECT_EQ(source->One("SELECT count(*) FROM param_value"), "17");
}

TEST_P(BackendTest, SetParamValueFailuresLeaveTheValue) {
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
    EXPECT_EQ(Text("GLOBAL", "ListenPort"), "4900");
}

// A date is stored as local calendar text that the reader takes for the years
// 1970 to 2037 only: any other date would make its whole set unreadable at the
// next load, so it is refused. LicenseExpiry has no range of its own.
TEST_P(BackendTest, DatesOutsideTheReadableYearsAreRefused) {
    ASSERT_TRUE(db->Load(0));
    struct Case {
        int year, month, day, hour, minute, second;
        const char* stored;  // null: refused
    };
    // 1969 at noon: its last second is the unset time -1 in UTC, refused apart.
    const Case cases[] = {
        {1970, 1, 1, 0, 0, 0, "1970-01-01 00:00.00"}, {2037, 12, 31, 23, 59, 59, "2037-12-31 23:59.59"},
        {1969, 12, 31, 12, 0, 0, nullptr},            {2038, 1, 1, 0, 0, 0, nullptr},
        {2038, 1, 20, 0, 0, 0, nullptr},              {2100, 1, 1, 0, 0, 0, nullptr},
        {2026, 6, 30, 23, 59, 59, "2026-06-30 23:59.59"},
    };
    Strings global = Values(*db, "GLOBAL");
    const auto expiry = std::find(global.begin(), global.end(), "LicenseExpiry=2026-06-30 23:59.59");
    ASSERT_NE(expiry, global.end());
    for (const Case& c : cases) {
        DateTimeC date;
        date.Set(c.year, c.month, c.day, c.hour, c.minute, c.second);
        SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month) + "-" + std::to_string(c.day));
        Access().PresetError(UERR_NONE);
        const std::string before = Stored("GLOBAL", "LicenseExpiry");
        if (c.stored != nullptr) {
            EXPECT_TRUE(db->SetDateParameter("GLOBAL", "LicenseExpiry", date)) << db->GetErrorText().CStr();
            *expiry = std::string("LicenseExpiry=") + c.stored;
        } else {
            EXPECT_FALSE(db->SetDateParameter("GLOBAL", "LicenseExpiry", date));
            EXPECT_EQ(db->LastError(), UERR_BAD_FORMAT);
        }
        EXPECT_EQ(Stored("GLOBAL", "LicenseExpiry"), c.stored ? c.stored : before);
        // A fresh back end still loads the file and reads every value (an
        // updated row may move in PostgreSQL's listing).
        std::unique_ptr<UniParamsDbC> fresh = MakeDb();
        ASSERT_TRUE(fresh->Load(0)) << fresh->GetErrorText().CStr();
        Strings read = Values(*fresh, "GLOBAL");
        Strings expected = global;
        std::sort(read.begin(), read.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(read, expected);
    }
}

// Each failure leaves its own code, never an earlier one.
TEST_P(BackendTest, WriteWithoutADatabaseRowIsAMissingValue) {
    ASSERT_TRUE(db->Load(0));
    ASSERT_NE(db->FindSet("GLOBAL"), nullptr);
    ASSERT_EQ(source->Exec("DELETE FROM param_value WHERE param_id=4 AND param_set_id=1"), "");
    Access().PresetError(UERR_DB_ERROR);
    EXPECT_FALSE(db->SetParamValue("GLOBAL", "ListenPort", "4911"));
    EXPECT_EQ(db->LastError(), UERR_PARAM_DOES_NOT_EXIST);
}

// A set whose values cannot be read is a failure with its code, not an empty
// set; a set that does not exist is empty and leaves no code.
TEST_P(BackendTest, AFailedValueReadIsNoEmptySet) {
    ASSERT_TRUE(db->Load(0));
    ASSERT_EQ(source->Exec("ALTER TABLE param_value RENAME TO values_away"), "");
    EXPECT_EQ(db->GetSetValues("SiteNorth"), nullptr);
    EXPECT_EQ(db->LastError(), UERR_DB_GROUP_READ_ERROR);
    EXPECT_NE(std::string(db->GetErrorText().CStr()).find("param_value"), std::string::npos)
        << db->GetErrorText().CStr();
    // An update or a delete in the set names the failed read, not a missing set.
    EXPECT_FALSE(db->SetParamValue("SiteNorth", "LogLevel", "1"));
    EXPECT_EQ(db->LastError(), UERR_DB_GROUP_READ_ERROR);
    EXPECT_FALSE(db->AddParamValue("SiteNorth", "ListenPort", "1"));
    EXPECT_EQ(db->LastError(), UERR_DB_GROUP_READ_ERROR);
    EXPECT_FALSE(db->DeleteParamValue("SiteNorth", "LogLevel"));
    EXPECT_EQ(db->LastError(), UERR_DB_GROUP_READ_ERROR);

    UniParamsDbC::ValueList* none = db->GetSetValues("NoSuchSet");
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(UniParamsDbC::NextValue(none), nullptr);
    UniParamsDbC::FreeValueList(none);
    EXPECT_EQ(db->LastError(), UERR_NONE);

    ASSERT_EQ(source->Exec("ALTER TABLE values_away RENAME TO param_value"), "");
    EXPECT_EQ(Values(*db, "SiteNorth"), (Strings{"ServerName=Ordo North", "MaxSessions=250", "LogLevel=3"}));
}

// A stored value that does not parse fails the reading of its set.
TEST_P(BackendTest, AnUnreadableStoredValueFailsItsSet) {
    ASSERT_TRUE(db->Load(0));
    ASSERT_EQ(source->Exec("UPDATE param_value SET param_value='many' WHERE param_id=5 AND param_set_id=2"), "");
    EXPECT_EQ(db->GetSetValues("SiteNorth"), nullptr);
    EXPECT_EQ(db->LastError(), UERR_DB_PARAM_READ_ERROR);
    EXPECT_NE(std::string(db->GetErrorText().CStr()).find("MaxSessions"), std::string::npos)
        << db->GetErrorText().CStr();
    EXPECT_EQ(db->FindSet("SiteNorth"), nullptr);
}

// A failed lookup of a set is told from a set that does not exist by its code.
TEST_P(BackendTest, HasSetTellsAFailedLookup) {
    ASSERT_TRUE(db->Load(0));
    Access().PresetError(UERR_DB_WRITE_ERROR);
    EXPECT_FALSE(db->HasSet("Elsewhere"));
    EXPECT_EQ(db->LastError(), UERR_SET_NOT_FOUND);
    ASSERT_EQ(source->Exec("ALTER TABLE param_value_set RENAME TO sets_away"), "");
    EXPECT_FALSE(db->HasSet("SiteNorth"));
    EXPECT_EQ(db->LastError(), UERR_DB_SETS_READ_ERROR);
    EXPECT_GT(db->GetErrorText().Length(), 0);
    ASSERT_EQ(source->Exec("ALTER TABLE sets_away RENAME TO param_value_set"), "");
}

TEST_P(BackendTest, AddParamValueChecksAndStores) {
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
        Access().PresetError(UERR_NONE);
        EXPECT_FALSE(db->AddParamValue(c.set, c.param, c.text)) << c.param << "=" << c.text;
        EXPECT_EQ(db->LastError(), c.error) << c.param << "=" << c.text;
    }
    EXPECT_EQ(source->One("SELECT count(*) FROM param_value"), "17");
    EXPECT_EQ(Text("GLOBAL", "ListenPort"), "4900");

    ASSERT_TRUE(db->AddParamValue("SiteNorth", "ListenPort", "4902")) << db->GetErrorText().CStr();
    EXPECT_EQ(source->One("SELECT param_value, value_index FROM param_value WHERE param_id=4 AND param_set_id=2"),
              "4902|");
    EXPECT_EQ(Values(*db, "SiteNorth"),
              (Strings{"ServerName=Ordo North", "MaxSessions=250", "LogLevel=3", "ListenPort=4902"}));
    EXPECT_TRUE(db->SetParamValue("SiteNorth", "ListenPort", "4903"));
    EXPECT_EQ(Stored("SiteNorth", "ListenPort"), "4903");
}

// Texts reach the database as they are and cannot change a statement.
// A definition whose row went away after the load: the value has nothing to belong to.
TEST_P(BackendTest, AddingAValueOfAVanishedParameterIsAMissingParameter) {
    ASSERT_TRUE(db->Load(0));
    ASSERT_EQ(source->Exec("DELETE FROM param_value WHERE param_id IN "
                           "(SELECT param_id FROM parameter WHERE param_code_name='LogPath')"),
              "");
    ASSERT_EQ(source->Exec("DELETE FROM parameter WHERE param_code_name='LogPath'"), "");
    EXPECT_FALSE(db->AddParamValue("SiteNorth", "LogPath", "/x"));
    EXPECT_EQ(db->LastError(), UERR_PARAM_DOES_NOT_EXIST);
    EXPECT_EQ(Stored("SiteNorth", "LogPath"), "<none>");
}

TEST_P(BackendTest, AwkwardTextsRoundTripExactly) {
    ASSERT_TRUE(db->Load(0));
    const std::string longText = std::string(3998, 'x') + "'\\";
    const std::vector<std::pair<const char*, std::string>> values = {
        {"ServerName", "a'b"},
        {"LogPath", "C:\\new\\"},
        {"WelcomeText", longText},
        {"CertFingerprint", "0a0b"},
    };
    ASSERT_TRUE(db->AddSet("site'A\\")) << db->GetErrorText().CStr();
    EXPECT_TRUE(db->HasSet("site'A\\"));
    EXPECT_FALSE(db->HasSet("site' OR '1'='1"));
    for (const auto& [param, text] : values) {
        EXPECT_TRUE(db->AddParamValue("site'A\\", param, text.c_str())) << param << db->GetErrorText().CStr();
    }
    ASSERT_TRUE(db->SetParamValue("GLOBAL", "WelcomeText", "line one\nline two"));
    ASSERT_TRUE(db->SetParamValue("GLOBAL", "LogPath", "C:\\new\\"));

    // A fresh back end reads back what the first one wrote.
    db = MakeDb();
    ASSERT_TRUE(db->Load(0)) << db->GetErrorText().CStr();
    for (const auto& [param, text] : values) {
        EXPECT_EQ(Text("site'A\\", param), text) << param;
        EXPECT_EQ(Stored("site'A\\", param), text) << param;
    }
    EXPECT_EQ(Text("GLOBAL", "WelcomeText"), "line one\nline two");
    EXPECT_EQ(Text("GLOBAL", "LogPath"), "C:\\new\\");
    EXPECT_EQ(source->One("SELECT count(*) FROM param_value_set"), "4");
    EXPECT_EQ(source->One("SELECT count(*) FROM param_value"), "21");
}

// More sets than the set cache starts with: every one is listed once.
TEST_P(BackendTest, ManySetsAreAllListed) {
    Strings expected = {"SiteNorth", "SiteSouth"};
    for (int i = 1; i <= 20; ++i) {
        std::string name = "Extra" + std::to_string(i);
        ASSERT_EQ(source->Exec("INSERT INTO param_value_set (param_set_name) VALUES ('" + name + "')"), "");
        expected.push_back(name);
    }
    ASSERT_TRUE(db->Load(0)) << db->GetErrorText().CStr();
    Strings names = SetNames(*db);
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
}

// The ODBC set cache holds the sets read at load: a set added later is
// found, but not listed.
TEST_P(BackendTest, AddedSetIsFound) {
    ASSERT_TRUE(db->Load(0));
    ASSERT_TRUE(db->AddSet("site'A"));
    EXPECT_TRUE(db->HasSet("site'A"));
    ASSERT_NE(db->FindSet("site'A"), nullptr);
    EXPECT_TRUE(Values(*db, "site'A").empty());
    EXPECT_EQ(SetNames(*db),
              Cached() ? (Strings{"SiteNorth", "SiteSouth"}) : (Strings{"site'A", "SiteSouth", "SiteNorth"}));
    EXPECT_FALSE(db->AddSet("site'A"));
    EXPECT_EQ(db->LastError(), UERR_DB_WRITE_ERROR);
    EXPECT_GT(db->GetErrorText().Length(), 0);
}

// A new set is empty: values go into it without reading it, which would
// pass over the value table once for every set an import makes.
TEST_P(BackendTest, ValuesGoIntoANewSetWithoutReadingIt) {
    ASSERT_TRUE(db->Load(0));
    ASSERT_TRUE(db->BeginUpdate());
    for (const char* set : {"New1", "New2"}) {
        ASSERT_TRUE(db->AddSet(set)) << db->GetErrorText().CStr();
        ASSERT_TRUE(db->AddParamValue(set, "ListenPort", "4901")) << db->GetErrorText().CStr();
        ASSERT_TRUE(db->AddParamValue(set, "LogLevel", "3")) << db->GetErrorText().CStr();
    }
    ASSERT_TRUE(db->EndUpdate()) << db->GetErrorText().CStr();
    EXPECT_EQ(Access().SetReads(), 0);
    EXPECT_EQ(Values(*db, "New2"), (Strings{"ListenPort=4901", "LogLevel=3"}));
    EXPECT_EQ(Stored("New1", "LogLevel"), "3");
    EXPECT_EQ(Stored("New2", "ListenPort"), "4901");
}

TEST_P(BackendTest, DeleteParamValueAndDeleteSet) {
    ASSERT_TRUE(db->Load(0));
    ASSERT_TRUE(db->DeleteParamValue("SiteNorth", "MaxSessions")) << db->GetErrorText().CStr();
    EXPECT_EQ(Stored("SiteNorth", "MaxSessions"), "<none>");
    EXPECT_EQ(Values(*db, "SiteNorth"),
              (Strings{"ServerName=Ordo North", "MaxSessions=250 (deleted)", "LogLevel=3"}));
    EXPECT_FALSE(db->SetParamValue("SiteNorth", "MaxSessions", "20"));
    EXPECT_EQ(db->LastError(), UERR_PARAM_DOES_NOT_EXIST);
    EXPECT_FALSE(db->DeleteParamValue("SiteNorth", "NoSuchParam"));
    EXPECT_EQ(db->LastError(), UERR_PARAM_DOES_NOT_EXIST);
    EXPECT_FALSE(db->DeleteParamValue("Elsewhere", "ListenPort"));
    EXPECT_EQ(db->LastError(), UERR_SET_NOT_FOUND);

    ASSERT_TRUE(db->DeleteSet("SiteSouth")) << db->GetErrorText().CStr();
    EXPECT_EQ(source->One("SELECT count(*) FROM param_value_set WHERE param_set_name='SiteSouth'"), "0");
    EXPECT_EQ(source->One("SELECT count(*) FROM param_value WHERE param_set_id=3"), "0");
    EXPECT_EQ(db->FindSet("SiteSouth"), nullptr);
    EXPECT_FALSE(db->DeleteSet("SiteSouth"));
    EXPECT_EQ(db->LastError(), UERR_SET_NOT_FOUND);
    if (!Cached()) {
        EXPECT_EQ(SetNames(*db), (Strings{"SiteNorth"}));
    }
    // Each delete was committed on its own.
    EXPECT_TRUE(db->SetParamValue("SiteNorth", "LogLevel", "1"));
    EXPECT_EQ(Stored("SiteNorth", "LogLevel"), "1");
}

TEST_P(BackendTest, FailedDeletesAreRolledBack) {
    ASSERT_TRUE(db->Load(0));
    RefuseValueDeletes(false);
    // The set's row goes first: its deletion is undone with the failed second step.
    EXPECT_FALSE(db->DeleteSet("SiteNorth"));
    EXPECT_EQ(db->LastError(), UERR_DB_WRITE_ERROR);
    EXPECT_NE(std::string(db->GetErrorText().CStr()).find("kept"), std::string::npos) << db->GetErrorText().CStr();
    EXPECT_EQ(source->One("SELECT count(*) FROM param_value_set WHERE param_set_name='SiteNorth'"), "1");
    EXPECT_NE(db->FindSet("SiteNorth"), nullptr);

    EXPECT_FALSE(db->DeleteParamValue("SiteNorth", "LogLevel"));
    EXPECT_EQ(db->LastError(), UERR_DB_WRITE_ERROR);
    EXPECT_EQ(Stored("SiteNorth", "LogLevel"), "3");
    EXPECT_EQ(Values(*db, "SiteNorth"), (Strings{"ServerName=Ordo North", "MaxSessions=250", "LogLevel=3"}));
    // Auto-commit is on again: a write is seen at once.
    EXPECT_TRUE(db->SetParamValue("SiteNorth", "LogLevel", "1"));
    EXPECT_EQ(Stored("SiteNorth", "LogLevel"), "1");
}

TEST_P(BackendTest, AnUpdateIsOneTransaction) {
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
    EXPECT_TRUE(db->DeleteParamValue("SiteNorth", "LogLevel"));
    EXPECT_TRUE(db->HasSet("New"));
    // Nothing is visible to others before the end.
    EXPECT_EQ(Stored("GLOBAL", "ServerName"), "Ordo Server");
    EXPECT_EQ(Stored("SiteNorth", "LogLevel"), "3");
    EXPECT_EQ(source->One("SELECT count(*) FROM param_value_set"), "3");
    ASSERT_TRUE(db->EndUpdate()) << db->GetErrorText().CStr();
    EXPECT_EQ(Stored("GLOBAL", "ServerName"), "Updated");
    EXPECT_EQ(Stored("New", "ListenPort"), "1234");
    EXPECT_EQ(Stored("SiteNorth", "MaxSessions"), "300");
    EXPECT_EQ(Stored("SiteNorth", "LogLevel"), "<none>");

    // An update that never ends is not kept.
    ASSERT_TRUE(db->BeginUpdate());
    EXPECT_TRUE(db->SetParamValue("GLOBAL", "ServerName", "Lost"));
    db.reset();
    EXPECT_EQ(Stored("GLOBAL", "ServerName"), "Updated");
}

// An export reads set after set: all of them must show one state, whatever
// another client commits meanwhile.
TEST_P(BackendTest, ReadsBetweenBeginReadAndEndReadSeeOneState) {
    const std::string renameAll =
        "UPDATE param_value SET param_value='Changed' WHERE param_id IN "
        "(SELECT param_id FROM parameter WHERE param_code_name='ServerName')";
    ASSERT_TRUE(db->Load(0));
    ASSERT_TRUE(db->BeginRead()) << db->GetErrorText().CStr();
    EXPECT_EQ(Text("SiteSouth", "ServerName"), "Ordo South");
    // A reader's lock on a file may hold the writer off.
    const std::string refused = source->Exec(renameAll);
    EXPECT_EQ(Text("SiteNorth", "ServerName"), "Ordo North");
    EXPECT_TRUE(db->EndRead()) << db->GetErrorText().CStr();
    if (!refused.empty()) {
        ASSERT_EQ(source->Exec(renameAll), "");
    }
    EXPECT_EQ(Text("GLOBAL", "ServerName"), "Changed");
}

// A failed write inside an update costs only itself.
TEST_P(BackendTest, FailuresInsideAnUpdateKeepTheOtherWrites) {
    ASSERT_TRUE(db->Load(0));
    RefuseValueDeletes(true);
    ASSERT_TRUE(db->BeginUpdate());
    EXPECT_TRUE(db->SetParamValue("GLOBAL", "ListenPort", "4999"));
    EXPECT_FALSE(db->DeleteSet("SiteSouth"));
    EXPECT_FALSE(db->AddParamValue("GLOBAL", "ListenPort", "4000"));
    EXPECT_EQ(db->LastError(), UERR_DB_WRITE_ERROR);
    EXPECT_TRUE(db->DeleteParamValue("SiteNorth", "LogLevel"));
    EXPECT_TRUE(db->EndUpdate()) << db->GetErrorText().CStr();
    EXPECT_EQ(Stored("GLOBAL", "ListenPort"), "4999");
    EXPECT_EQ(source->One("SELECT count(*) FROM param_value_set WHERE param_set_name='SiteSouth'"), "1");
    EXPECT_EQ(Stored("SiteNorth", "LogLevel"), "<none>");
}

TEST_P(BackendTest, AFailedCommitIsReported) {
    ASSERT_TRUE(db->Load(0));
    if (source->IsPostgres()) {
        // Checked at commit only.
        ASSERT_EQ(source->Exec("CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS "
                               "$$BEGIN RAISE EXCEPTION 'refused at commit'; END$$"),
                  "");
        ASSERT_EQ(source->Exec("CREATE CONSTRAINT TRIGGER refuse AFTER UPDATE ON param_value "
                               "DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION refuse()"),
                  "");
    }
    ASSERT_TRUE(db->BeginUpdate());
    EXPECT_TRUE(db->SetParamValue("GLOBAL", "ListenPort", "4999"));
    sqlite3* reader = nullptr;
    if (!source->IsPostgres()) {
        // A reader in the middle of its own transaction keeps the commit from finishing.
        ASSERT_EQ(sqlite3_open_v2(source->Path().c_str(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM param_value;", nullptr, nullptr, nullptr),
                  SQLITE_OK);
    }
    EXPECT_FALSE(db->EndUpdate());
    sqlite3_close(reader);
    EXPECT_EQ(db->LastError(), UERR_DB_WRITE_ERROR);
    std::string text = db->GetErrorText().CStr();
    EXPECT_NE(text.find(source->IsPostgres() ? "refused at commit" : "locked"), std::string::npos) << text;
    EXPECT_EQ(Stored("GLOBAL", "ListenPort"), "4900");
    // The back end goes on: a later write is committed.
    if (source->IsPostgres()) {
        ASSERT_EQ(source->Exec("DROP TRIGGER refuse ON param_value"), "");
    }
    EXPECT_TRUE(db->SetParamValue("GLOBAL", "LogLevel", "1"));
    EXPECT_EQ(Stored("GLOBAL", "LogLevel"), "1");
}

TEST_P(BackendTest, AllSetsMode) {
    ASSERT_TRUE(db->Load(UNIPARAMS_LOAD_ALL_SETS | UNIPARAMS_LOAD_SET_VALUES));
    UniParamSetC* north = db->FindSet("SiteNorth");
    ASSERT_NE(north, nullptr);
    EXPECT_EQ(db->FindSet("SiteNorth"), north);
    EXPECT_NE(north->Values().Find("MaxSessions"), nullptr);
    // The set tree lists in the order the sets were registered.
    EXPECT_EQ(SetNames(*db), Cached() ? (Strings{"SiteSouth", "SiteNorth"}) : (Strings{"SiteNorth", "SiteSouth"}));
    ASSERT_TRUE(db->AddSet("Extra"));
    ASSERT_NE(db->FindSet("Extra"), nullptr);
    EXPECT_EQ(db->FindSet("Extra")->GetId(), 4);
    EXPECT_TRUE(db->AddParamValue("Extra", "LogLevel", "1"));
    EXPECT_EQ(Values(*db, "Extra"), (Strings{"LogLevel=1"}));
    EXPECT_TRUE(db->DeleteSet("Extra"));
    EXPECT_EQ(db->FindSet("Extra"), nullptr);
}

// Rows the example lacks: a long group description, a second range row, an
// enumeration entry that does not parse.
TEST_P(BackendTest, UnusualRows) {
    ASSERT_EQ(source->Exec("UPDATE param_group SET group_description='" + std::string(300, 'd') +
                           "' WHERE group_code_name='general'"),
              "");
    ASSERT_EQ(source->Exec("INSERT INTO param_range VALUES (5, '2', '300')"), "");
    ASSERT_EQ(source->Exec("INSERT INTO param_enum VALUES (7, 'Bad', 'x')"), "");
    ASSERT_TRUE(db->Load(0)) << db->GetErrorText().CStr();

    // The server cuts a text to the column size the remote back end asks for.
    EXPECT_EQ(Access().Group("general")->GetDescription().Length(), Remote() ? 255 : 300);
    UniParamC param;
    ASSERT_TRUE(db->FindParam("MaxSessions", param));
    // Two range rows: SQLite takes none, ODBC the first one read.
    EXPECT_EQ(param.GetMaxValue().GetKind(), Cached() ? UNIPARAM_INTEGER : UNIPARAM_NONE);
    if (Cached()) {
        EXPECT_EQ(param.GetMaxValue().GetInt(), 500);
    }
    ASSERT_TRUE(db->FindParam("LogLevel", param));
    const UniParamEnumC* enums = nullptr;
    EXPECT_EQ(param.GetEnums(&enums), 5);
}

TEST_P(BackendTest, FailedLoadCanBeRepeated) {
    ASSERT_EQ(source->Exec("ALTER TABLE param_value_set RENAME TO sets_away"), "");
    EXPECT_FALSE(db->Load(0));
    // The cached back ends read the set table in one step with the range and
    // enumeration tables, and name the failure of that step.
    EXPECT_EQ(db->LastError(), Cached() ? UERR_DB_ERROR : UERR_DB_SETS_READ_ERROR);
    EXPECT_GT(db->GetErrorText().Length(), 0);
    ASSERT_EQ(source->Exec("ALTER TABLE sets_away RENAME TO param_value_set"), "");
    ASSERT_TRUE(db->Load(0)) << db->GetErrorText().CStr();
    EXPECT_EQ(Values(*db, "SiteNorth"), (Strings{"ServerName=Ordo North", "MaxSessions=250", "LogLevel=3"}));
}

TEST_P(BackendTest, UnknownTypeStopsTheLoad) {
    ASSERT_EQ(source->Exec("UPDATE parameter SET param_type_id=4 WHERE param_code_name='LogPath'"), "");
    EXPECT_FALSE(db->Load(0));
    EXPECT_EQ(db->LastError(), UERR_DB_PARAM_READ_ERROR);
    EXPECT_NE(std::string(db->GetErrorText().CStr()).find("LogPath"), std::string::npos);
}

}  // namespace paramstest
