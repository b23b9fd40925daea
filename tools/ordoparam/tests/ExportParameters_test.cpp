#include "ExportParameters.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ParamToolOptionsC.h"
#include "params/SQLiteDbC.h"
#include "params/UniParamsDbSQLite.h"

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every ServerName value, in every set, at once.
const char kRenameAll[] =
    "UPDATE param_value SET param_value='Changed' WHERE param_id IN "
    "(SELECT param_id FROM parameter WHERE param_code_name='ServerName')";

// Another client commits a change to every set after the first set is read:
// what an import that commits in the middle of an export does.
class CommitAfterFirstSet : public UniParamsDbSQLite {
public:
    std::function<void()> between;

    bool ReadSingleSet(StringC name) override {
        const bool read = UniParamsDbSQLite::ReadSingleSet(name);
        if (between) {
            const std::function<void()> once = std::move(between);
            between = nullptr;
            once();
        }
        return read;
    }
};

class ExportParametersTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/export_parameters_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        database = dir + "/params.db";
        const std::string command = "sqlite3 '" + database + "' < '" + ORDOPARAM_TEST_DATA +
                                    "/../examples/example.sql' 2>&1";
        ASSERT_EQ(system(command.c_str()), 0);
        model.SetConnectionInfo(database.c_str(), "", "");
        ASSERT_TRUE(model.Load(0));
        ASSERT_EQ(expression.Init(StringC("^ServerName$"), YREG_NOSUB | YREG_NOTEOL).Code(), yr_Success);
        model.between = [this] {
            SQLiteDbC other;
            // A file reader's lock may hold the writer off; then nothing changes.
            if (other.Open(database.c_str(), 100)) committed = other.Exec(kRenameAll);
        };
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // The options of a command line with these words.
    const ParamToolOptionsC& Options(std::vector<std::string> words) {
        words.insert(words.begin(), "ordoparam");
        argvText = std::move(words);
        argv.clear();
        for (std::string& word : argvText) argv.push_back(word.data());
        argv.push_back(nullptr);
        options = std::make_unique<ParamToolOptionsC>(static_cast<int>(argvText.size()), argv.data());
        options->RegisterOptions();
        EXPECT_EQ(options->Parse(), OPTION_OK);
        return *options;
    }

    std::string dir;
    std::string database;
    CommitAfterFirstSet model;
    YRegex expression;
    bool committed = false;
    std::vector<std::string> argvText;
    std::vector<char*> argv;
    std::unique_ptr<ParamToolOptionsC> options;
};

// Some sets old and some new is a state the database never had.
TEST_F(ExportParametersTest, AnExportShowsOneStateOfTheDatabase) {
    const std::string file = dir + "/out.csv";
    ASSERT_EQ(ExportParameters(Options({"--file", file}), model, expression), 0);
    const std::string out = ReadFile(file);
    EXPECT_EQ(out,
              "GLOBAL,'Server name',ServerName,'Ordo Server'\n"
              "SiteSouth,'Server name',ServerName,'Ordo South'\n"
              "SiteNorth,'Server name',ServerName,'Ordo North'\n")
        << "the change was " << (committed ? "committed" : "held off");
}

TEST_F(ExportParametersTest, AListingLeavesTheFileFreeWhenDone) {
    const std::string file = dir + "/list.txt";
    ASSERT_EQ(ListParameters(Options({"--mode", "list", "--set", "SiteNorth", "--file", file}), model, expression), 0);
    EXPECT_EQ(ReadFile(file), "ServerName,");
    // The read transaction is over: the file takes writes again.
    SQLiteDbC other;
    ASSERT_TRUE(other.Open(database.c_str(), 1000));
    EXPECT_TRUE(other.Exec(kRenameAll)) << other.ErrorText().CStr();
}

// Counts the reads of a set's values.
class CountingReads : public UniParamsDbSQLite {
public:
    int reads = 0;

    bool ReadSingleSet(StringC name) override {
        ++reads;
        return UniParamsDbSQLite::ReadSingleSet(name);
    }
};

// The tables of the example database, without the rule that keeps a
// parameter's values in a set unique.
std::string SchemaSql() {
    std::string schema = ReadFile(std::string(ORDOPARAM_TEST_DATA) + "/../examples/example.sql");
    schema = schema.substr(0, schema.find("INSERT INTO"));
    const std::string unique = ",\n    UNIQUE (param_id, param_set_id)";
    return schema.replace(schema.find(unique), unique.size(), "") + "COMMIT;";
}

// Sets whose values are stored in many orders. The export reads each set
// once and writes its records in the order in which the model lists the
// set, to a file that can be read back as to one that cannot.
TEST(ExportOrderTest, EachSetIsReadOnceAndWrittenInTheListingOrder) {
    char pattern[] = "/tmp/export_order_test_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    const std::string database = dir + "/params.db";
    // Names that branch at every position; enough of them (with long values)
    // that the records before the first name out of order fill more than
    // the pieces a file takes at once.
    std::vector<std::string> names = {"P",  "P1", "P10", "P2", "Pa", "Q", "Qb",     "Qa",        "R",
                                      "a",  "ab", "b",   "ba", "\xC3\xA4", "P\xC3\xA4", "Hidden", "Undefined"};
    for (int i = 0; i < 1500; ++i) names.push_back("V" + std::to_string(i * 7919 % 1500));
    names.push_back(std::string(5000, 'W'));  // too long for its place in the order to be followed
    std::vector<std::string> ascending = names;
    std::sort(ascending.begin(), ascending.end());
    std::vector<std::string> descending(ascending.rbegin(), ascending.rend());
    std::vector<std::string> shuffled = ascending;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    std::vector<std::string> lastOutOfOrder(ascending.begin() + 1, ascending.end());
    lastOutOfOrder.push_back(ascending.front());
    // In the listing order, though not in byte order, until the last name.
    std::vector<std::string> downThenLate = descending;
    downThenLate.erase(std::find(downThenLate.begin(), downThenLate.end(), "Qa"));
    downThenLate.push_back("Qa");
    std::vector<std::string> repeated = ascending;
    repeated.push_back("Qa");  // stored twice: the later value, in the first one's place
    std::vector<std::string> twice = shuffled;
    std::shuffle(twice.begin(), twice.end(), std::mt19937(8));
    twice.insert(twice.end(), shuffled.begin(), shuffled.end());
    // Sets are exported newest first after GLOBAL: Again, in order, comes after the others.
    const std::vector<std::pair<std::string, std::vector<std::string>>> sets = {
        {"GLOBAL", ascending}, {"Again", ascending}, {"Down", descending}, {"Shuffled", shuffled},
        {"Late", lastOutOfOrder}, {"DownThenLate", downThenLate}, {"Repeated", repeated}, {"Twice", twice},
        {"Branches", {"b", "a", "ab", "ba"}},
        {"Empty", {}},
    };

    std::string sql = SchemaSql() + "BEGIN; INSERT INTO param_group VALUES (1, 'g', 'G', '');";
    for (size_t i = 0; i < names.size(); ++i) {
        // Hidden is left out of the export; Undefined, in a group that does
        // not exist, has no definition: both still take their place in a set.
        const int group = names[i] == "Undefined" ? 9 : 1;
        const int hidden = names[i] == "Hidden" ? 1 : 0;
        sql += "INSERT INTO parameter VALUES (" + std::to_string(i + 1) + ", '" + names[i] + "', 'Shown " + names[i] +
               "', '', 0, 0, 0, 0, 0, " + std::to_string(hidden) + ", 0, 0, 0, 0, 1, " + std::to_string(group) + ");";
    }
    for (size_t s = 0; s < sets.size(); ++s) {
        sql += "INSERT INTO param_value_set VALUES (" + std::to_string(s + 1) + ", '" + sets[s].first + "');";
        int copy = 0;
        for (const std::string& name : sets[s].second) {
            sql += "INSERT INTO param_value (param_id, param_set_id, param_value, value_index) SELECT param_id, " +
                   std::to_string(s + 1) + ", '" + sets[s].first + " " + name + " " + std::to_string(copy++) + " " +
                   std::string(80, 'x') + "', '' FROM parameter WHERE param_code_name = '" + name + "';";
        }
    }
    std::ofstream(dir + "/params.sql") << sql << "COMMIT;";
    ASSERT_EQ(system(("sqlite3 '" + database + "' < '" + dir + "/params.sql'").c_str()), 0);

    YRegex all;
    ASSERT_EQ(all.Init(StringC(".*"), YREG_NOSUB | YREG_NOTEOL).Code(), yr_Success);
    // What the model lists, every set read whole.
    UniParamsDbSQLite listed;
    listed.SetConnectionInfo(database.c_str(), "", "");
    ASSERT_TRUE(listed.Load(0));
    std::string expected;
    ParamWalkC walk(listed, all, false,
                    [&](const ParamRecordViewC& record) { WriteExportRecord(&expected, FILE_FORMAT_CSV, record); });
    ASSERT_TRUE(ForEachSet(walk));
    for (const char* set : {"Down", "Shuffled", "Late", "DownThenLate", "Repeated"}) {
        EXPECT_NE(expected.find(std::string("\n") + set + ",'Shown Qa',Qa,"), std::string::npos) << set;
    }
    const size_t firstQa = std::find(ascending.begin(), ascending.end(), "Qa") - ascending.begin();
    EXPECT_NE(expected.find("Repeated Qa " + std::to_string(repeated.size() - 1) + " "), std::string::npos);
    EXPECT_EQ(expected.find("Repeated Qa " + std::to_string(firstQa) + " "), std::string::npos);
    EXPECT_EQ(expected.find(",Hidden,"), std::string::npos);
    // Branches made in the order b, a: b and its longer names first.
    EXPECT_NE(expected.find("Branches,'Shown b',b,'Branches b 0 x"), std::string::npos);
    EXPECT_LT(expected.find("Branches,'Shown b',b,"), expected.find("Branches,'Shown ba',ba,"));
    EXPECT_LT(expected.find("Branches,'Shown ba',ba,"), expected.find("Branches,'Shown a',a,"));
    EXPECT_LT(expected.find("Branches,'Shown a',a,"), expected.find("Branches,'Shown ab',ab,"));

    // The file itself, and a link whose target is written through.
    std::filesystem::create_symlink(dir + "/target.csv", dir + "/link.csv");
    for (const std::string file : {"out.csv", "link.csv"}) {
        SCOPED_TRACE(file);
        CountingReads model;
        model.SetConnectionInfo(database.c_str(), "", "");
        ASSERT_TRUE(model.Load(0));
        std::vector<std::string> words = {"ordoparam", "--file", dir + "/" + file};
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        ParamToolOptionsC options(static_cast<int>(argv.size()), argv.data());
        options.RegisterOptions();
        ASSERT_EQ(options.Parse(), OPTION_OK);
        ASSERT_EQ(ExportParameters(options, model, all), 0);
        EXPECT_EQ(model.reads, static_cast<int>(sets.size()));
        EXPECT_TRUE(ReadFile(dir + "/" + file) == expected);
    }
    std::filesystem::remove_all(dir);
}

// A record's value is written in its kind's text form: numbers as the
// decimal number they hold, whatever text they were stored as.
TEST(WriteExportRecordTest, ValuesInTheirTextForm) {
    struct Case {
        int kind;
        const char* stored;
        const char* record;
    };
    const Case cases[] = {
        {UNIPARAM_INTEGER, "007", "S,'Shown',Code,'7'\n"},
        {UNIPARAM_INTEGER, "-2147483648", "S,'Shown',Code,'-2147483648'\n"},
        {UNIPARAM_INTEGER, "0x1F", "S,'Shown',Code,'31'\n"},
        {UNIPARAM_INTEGER, "0xffffffff", "S,'Shown',Code,'-1'\n"},
        {UNIPARAM_STRING, "it's\n", "S,'Shown',Code,'it''s\\n'\n"},
        {UNIPARAM_DATETIME, "2024-01-07 02:00.00", "S,'Shown',Code,'2024-01-07 02:00.00'\n"},
        {UNIPARAM_BINARY, "0A0b", "S,'Shown',Code,'0a0b'\n"},
    };
    const StringC set("S");
    const StringC code("Code");
    for (const Case& c : cases) {
        const UniParamC param(code.CStr(), "g", c.kind, "Shown", "", 0, UniParamValueC(), UniParamValueC(), 0,
                              nullptr);
        bool ok = false;
        const UniParamValueC value(code, c.kind, c.stored, nullptr, &ok);
        ASSERT_TRUE(ok) << c.stored;
        std::string out = "before\n";
        WriteExportRecord(&out, FILE_FORMAT_CSV, ParamRecordViewC{set, param, value, code});
        EXPECT_EQ(out, std::string("before\n") + c.record) << c.stored;
    }
}

}  // namespace
