/*
 * Loads small parameter databases from SQLite files and checks the return value, the error code,
 * the pauses between attempts and the values read. Unless the file is meant to be missing, a test
 * writes it into a temporary directory, opens it through TestDb and reads the pauses from its
 * sleeps list. LoadTest covers files that are missing, locked or damaged. ChecksTest loads one
 * sound file before each of its tests and asks the loaded object about order, ranges and
 * enumerations.
 */
#include "params/UniParamsDbSQLite.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ParamsTestDb.h"

using namespace paramstest;
using Strings = std::vector<std::string>;

// The cases every back end shares are in UniParamsBackends_test.cpp; here
// those of the SQLite file alone: opening, locking and broken tables.

namespace {

class LoadTest : public ::testing::Test {
protected:
    // The example's tables without their rows.
    static std::string Schema() {
        // Keeps the text before the first INSERT INTO. COMMIT is added because the cut takes away
        // the end of the script, where its transaction is closed.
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
        // SQLite by default creates a database it cannot find, so the test looks for a file left
        // behind.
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
    // Nine attempts have eight pauses between them; none follows the last.
    ASSERT_EQ(db.sleeps.size(), 8u);
    for (size_t i = 0; i < db.sleeps.size(); ++i) {
        // Long and short pauses take turns: sleeps[0] must lie in 1000 to 1499, sleeps[1] in 501
        // to 1000, sleeps[2] in 1000 to 1499 again.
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
    // Replaces the sleep function, so this one has to record the pauses itself. The third pause
    // frees the lock and the fourth attempt then loads, which leaves three entries.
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
        // Kept apart from error, because a load can succeed and still leave an error code, as the
        // case with unreadable groups does.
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
    // The write must work while db still exists, so the failed load may not leave the file locked.
    // The same object then loads the added set, which has no values.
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
    // An ASSERT that fails here makes gtest skip the test body, so the tests may use db without a
    // null check.
    void SetUp() override {
        path = dir.File("checks.db");
        ASSERT_EQ(RunSql(path, Schema() + kChecksSql), "");
        db = std::make_unique<TestDb>(path);
        ASSERT_TRUE(db->Load(0)) << db->GetErrorText().CStr();
    }
    // False has three causes: the name is unknown, the text does not parse as the parameter's
    // kind, or CheckValue refuses the value.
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

// A name that extends another follows it: ba has id 4 but comes right after b, and a with id 2
// comes after both. Parameters without a value are not listed.
TEST_F(ChecksTest, ValuesListInTreeOrder) { EXPECT_EQ(db->Values(""), (Strings{"b=1", "ba=4", "a=2", "ab=3"})); }

TEST_F(ChecksTest, RangesAndEnumerations) {
    struct Case {
        const char* param;
        const char* text;
        bool ok;
    };
    // For text the range limits the length: short takes 1 to 2 characters, long 3 to 10, so ten
    // letters pass and eleven fail. The bound x is no integer, so badrange has no range and takes
    // 100. Hex digits match in either case, while yes does not match the text entry Yes.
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
    // The blob's row 00 to ff gives no maximum, so ffff is accepted through the enumeration alone,
    // and ff fails because it is no entry.
    ASSERT_TRUE(db->FindParam("blob", param));
    EXPECT_EQ(param.GetMaxValue().GetKind(), UNIPARAM_NONE);
}

TEST_F(ChecksTest, UnparsableEnumerationEntryIsLeftOut) {
    UniParamC param;
    ASSERT_TRUE(db->FindParam("en", param));
    const UniParamEnumC* enums = nullptr;
    // Three rows were written, but x is no integer; the entry after it moves up, so third is at
    // index 1.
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
