#include "ExportParameters.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <memory>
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
