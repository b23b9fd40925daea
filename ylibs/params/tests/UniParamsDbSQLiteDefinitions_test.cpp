#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ParamsTestDb.h"
#include "params/UniParamsDbSQLite.h"

using namespace paramstest;
using Strings = std::vector<std::string>;

// Load reads the ranges and enumerations of all parameters with one query
// each; the definitions must be those the per-parameter queries give.

namespace {

// param_id columns without a declared type keep reals and texts as stored,
// so the rows below test how each is matched against a parameter's id.
const char kDefinitionsSql[] = R"(
CREATE TABLE param_group (group_id INTEGER PRIMARY KEY, group_code_name TEXT, group_display_name TEXT,
    group_description TEXT);
CREATE TABLE parameter (param_id INTEGER PRIMARY KEY, param_code_name TEXT, param_display_name TEXT,
    description TEXT, allow_multiple_enum_values INTEGER, is_advanced INTEGER, is_array INTEGER,
    is_read_only INTEGER, is_write_only INTEGER, is_hidden INTEGER, is_password INTEGER, is_path INTEGER,
    is_encrypted INTEGER, is_multiline INTEGER, param_type_id INTEGER, group_id INTEGER);
CREATE TABLE param_range (param_id, min_value, max_value);
CREATE TABLE param_enum (param_id, enum_name, enum_value);
CREATE TABLE param_value_set (param_set_id INTEGER PRIMARY KEY, param_set_name TEXT);
CREATE TABLE param_value (value_id INTEGER PRIMARY KEY, param_id INTEGER, param_set_id INTEGER,
    param_value TEXT, value_index TEXT);
INSERT INTO param_group VALUES (1, 'g', 'G', '');
INSERT INTO parameter (param_id, param_code_name, param_type_id, group_id) VALUES
    (1, 'plain', 0, 1), (2, 'twice', 0, 1), (3, 'real', 0, 1), (4, 'text', 0, 1), (5, 'wide', 0, 1),
    (6, 'first', 0, 1), (7, 'second', 1, 1), (8, 'nulls', 0, 1), (9, 'late', 0, 1);
INSERT INTO param_range VALUES (9, '3', '8'), (1, '1', '9'), (2, '1', '5'), (2, '1', '7'), (3.0, '2', '4'),
    ('4', '1', '2'), (4294967301, '1', '3'), (NULL, '0', '1'), (5.5, '0', '1'), (8, NULL, '6'), (3, '2', '4');
INSERT INTO param_enum VALUES (6, 'a', '1'), (7, 'x', 'ten'), (6, 'b', 'bad'), (7, 'y', 'eleven'), (6, 'c', '3'),
    ('6', 'text', '4'), (6.0, 'real', '5'), (4294967302, 'wide', '6'), (NULL, 'none', '7'), (8, NULL, NULL);
INSERT INTO param_value_set VALUES (1, 'GLOBAL');
)";

// A definition as text: "min..max" and "name=value" of every entry.
struct Definition {
    std::string range;
    Strings enums;
    bool operator==(const Definition& other) const { return range == other.range && enums == other.enums; }
};

Definition Describe(const UniParamValueC& minimum, const UniParamValueC& maximum, const UniParamEnumC* enums,
                    int count) {
    Definition definition;
    if (minimum.GetKind() != UNIPARAM_NONE) {
        definition.range = std::string(minimum.GetText().CStr()) + ".." + maximum.GetText().CStr();
    }
    for (int i = 0; i < count; ++i) {
        definition.enums.push_back(std::string(enums[i].name.CStr()) + "=" + enums[i].value.GetText().CStr());
    }
    return definition;
}

// The definition Load built.
Definition Loaded(TestDb& db, const char* name) {
    UniParamC param;
    if (!db.FindParam(name, param)) return {"<unknown>", {}};
    const UniParamEnumC* enums = nullptr;
    int count = param.GetEnums(&enums);
    return Describe(param.GetMinValue(), param.GetMaxValue(), enums, count);
}

// The definition the per-parameter queries give on the open file, built as Load builds it.
Definition Queried(TestDb& db, const char* name, int id, int kind) {
    StringC low;
    StringC high;
    UniParamValueC minimum;
    UniParamValueC maximum;
    if (db.ReadRange(name, id, &low, &high)) {
        bool minOk = false;
        bool maxOk = false;
        UniParamValueC first(name, kind, low.CStr(), nullptr, &minOk);
        UniParamValueC last(name, kind, high.CStr(), nullptr, &maxOk);
        if (minOk && maxOk) {
            minimum = first;
            maximum = last;
        }
    }
    int count = 0;
    UniParamEnumC* enums = db.ReadEnums(name, kind, id, &count);
    Definition definition = Describe(minimum, maximum, enums, count);
    delete[] enums;
    return definition;
}

}  // namespace

TEST(UniParamsDbSQLiteDefinitions, LoadGivesWhatThePerParameterQueriesGive) {
    TempDir dir;
    std::string path = dir.File("definitions.db");
    ASSERT_EQ(RunSql(path, kDefinitionsSql), "");
    TestDb db(path);
    ASSERT_TRUE(db.Load(0)) << db.GetErrorText().CStr();

    struct Case {
        const char* name;
        int id;
        int kind;
        Definition expected;
    };
    const Case cases[] = {
        {"plain", 1, UNIPARAM_INTEGER, {"1..9", {}}},
        {"twice", 2, UNIPARAM_INTEGER, {"", {}}},  // two range rows: no range
        {"real", 3, UNIPARAM_INTEGER, {"", {}}},   // 3.0 is 3, whose second row comes last: no range
        {"text", 4, UNIPARAM_INTEGER, {"", {}}},   // '4' is no integer for the comparison
        {"wide", 5, UNIPARAM_INTEGER, {"", {}}},   // 2^32 + 5 is not 5
        {"first", 6, UNIPARAM_INTEGER, {"", {"a=1", "c=3", "real=5"}}},
        {"second", 7, UNIPARAM_STRING, {"", {"x=ten", "y=eleven"}}},
        {"nulls", 8, UNIPARAM_INTEGER, {"", {}}},  // empty texts do not parse as integers
        {"late", 9, UNIPARAM_INTEGER, {"3..8", {}}},  // a row before those of lower ids
    };
    StringC message;
    db.OpenForRead(&message);
    for (const Case& c : cases) {
        EXPECT_EQ(Loaded(db, c.name), c.expected) << c.name;
        EXPECT_EQ(Queried(db, c.name, c.id, c.kind), c.expected) << c.name;
    }
    db.Close();
}

TEST(UniParamsDbSQLiteDefinitions, MissingTablesLeaveParametersWithoutRangesAndEntries) {
    TempDir dir;
    std::string path = dir.File("bare.db");
    ASSERT_EQ(RunSql(path, std::string(kDefinitionsSql) + "DROP TABLE param_range; DROP TABLE param_enum;"), "");
    TestDb db(path);
    ASSERT_TRUE(db.Load(0)) << db.GetErrorText().CStr();
    EXPECT_EQ(db.LastError(), UERR_NONE);
    EXPECT_EQ(Loaded(db, "plain"), (Definition{"", {}}));
    EXPECT_EQ(Loaded(db, "first"), (Definition{"", {}}));
}

// The model keeps the texts of its definitions in blocks of its own: a
// definition copied out must own its texts and outlive the model.
TEST(UniParamsDbSQLiteDefinitions, CopiedDefinitionsOutliveTheModel) {
    TempDir dir;
    std::string path = dir.File("copied.db");
    ASSERT_EQ(RunSql(path, std::string(kDefinitionsSql) +
                               "UPDATE parameter SET param_display_name = 'Second shown', description = 'about' "
                               "WHERE param_id = 7;"),
              "");
    UniParamC plain;
    UniParamC second;
    {
        TestDb db(path);
        ASSERT_TRUE(db.Load(0)) << db.GetErrorText().CStr();
        ASSERT_TRUE(db.FindParam("plain", plain));
        ASSERT_TRUE(db.FindParam("second", second));
    }
    EXPECT_STREQ(plain.GetCodeName(), "plain");
    EXPECT_STREQ(plain.GetDisplayName(), "plain");  // no display name: the code name shows
    EXPECT_STREQ(plain.GetGroupCodeName(), "g");
    EXPECT_STREQ(plain.GetDescription(), "");
    EXPECT_STREQ(plain.GetMinValue().GetName().CStr(), "plain");
    EXPECT_EQ(plain.GetMaxValue().GetInt(), 9);
    EXPECT_STREQ(second.GetDisplayName(), "Second shown");
    EXPECT_STREQ(second.GetDescription(), "about");
    const UniParamEnumC* enums = nullptr;
    ASSERT_EQ(second.GetEnums(&enums), 2);
    EXPECT_STREQ(enums[1].name.CStr(), "y");
}
