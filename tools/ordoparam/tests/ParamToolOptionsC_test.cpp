/*
 * Runs the command line parser on lists of words as if they came from a shell, and checks the
 * option fields, the result code and the printed text. The constructor of Parsed does the whole
 * run, so each test only builds one and reads its members. The cases cover the defaults, words
 * that stand for numbers, the short names and the stop at a bad value.
 */
#include "ParamToolOptionsC.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ToolSettings.h"
#include "foundation/Trace.h"

namespace {

struct Parsed {
    // The program name goes in first, as in a real argv. The pointers are taken only after that,
    // because inserting can move the strings and would leave earlier pointers dangling. The
    // closing null pointer is not part of the count passed on.
    explicit Parsed(std::vector<std::string> words) : storage(std::move(words)) {
        storage.insert(storage.begin(), "ordoparam");
        for (auto& word : storage) pointers.push_back(word.data());
        pointers.push_back(nullptr);
        options = std::make_unique<ParamToolOptionsC>(static_cast<int>(storage.size()), pointers.data());
        options->RegisterOptions();
        // Output is captured around Parse alone, so out and err hold what parsing printed and
        // nothing else.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        result = options->Parse();
        err = testing::internal::GetCapturedStderr();
        out = testing::internal::GetCapturedStdout();
        // Trace settings belong to the process, so they are put back here and a run with --verbose
        // does not affect the next test.
        DebugStreamC::Enable(0);
        SetDebugLevelMask(0, TRACE_MASK_DEFAULT);
    }
    // Owns the characters that pointers refers to. It is declared before options and so outlives
    // it.
    std::vector<std::string> storage;
    std::vector<char*> pointers;
    std::unique_ptr<ParamToolOptionsC> options;
    int result = -1;
    std::string out;
    std::string err;
};

}  // namespace

TEST(ParamToolOptionsTest, Defaults) {
    Parsed run({"--db", "x"});
    const ParamToolOptionsC& o = *run.options;
    EXPECT_EQ(run.result, OPTION_OK);
    EXPECT_EQ(o.dbType, DB_TYPE_SQLITE);
    EXPECT_STREQ(o.db, "x");
    EXPECT_STREQ(o.user, "");
    EXPECT_STREQ(o.pass, "");
    EXPECT_EQ(o.yss, 1);
    EXPECT_EQ(o.mode, MODE_EXPORT);
    EXPECT_STREQ(o.file, "");
    EXPECT_STREQ(o.autoPath, "");
    EXPECT_STREQ(o.parameter, ".*");
    EXPECT_STREQ(o.set, "GLOBAL");
    for (int flag : {o.autoFile, o.createSets, o.version, o.verbose, o.ignoreErrors, o.expand, o.forceHidden}) {
        EXPECT_EQ(flag, 0);
    }
    EXPECT_EQ(o.fileFormat, FILE_FORMAT_CSV);
}

TEST(ParamToolOptionsTest, WordsSelectTheirNumbersInAnyCase) {
    struct Case {
        std::vector<std::string> words;
        // A pointer to member lets each row name the field it sets, so one loop checks them all.
        int ParamToolOptionsC::*field;
        int value;
    };
    const Case cases[] = {
        {{"--mode", "Import"}, &ParamToolOptionsC::mode, MODE_IMPORT},
        {{"--mode", "IMPORT"}, &ParamToolOptionsC::mode, MODE_IMPORT},
        {{"-m", "list"}, &ParamToolOptionsC::mode, MODE_LIST},
        {{"--mode", "eXport"}, &ParamToolOptionsC::mode, MODE_EXPORT},
        {{"--db-type", "odbc"}, &ParamToolOptionsC::dbType, DB_TYPE_ODBC},
        {{"-d", "Oap"}, &ParamToolOptionsC::dbType, DB_TYPE_OAP},
        {{"--yss", "OFF"}, &ParamToolOptionsC::yss, 0},
        {{"--yss", "on"}, &ParamToolOptionsC::yss, 1},
        {{"--file-format", "PLAIN"}, &ParamToolOptionsC::fileFormat, FILE_FORMAT_PLAIN},
        {{"-fi", "Csv"}, &ParamToolOptionsC::fileFormat, FILE_FORMAT_CSV},
    };
    for (const auto& c : cases) {
        Parsed run(c.words);
        EXPECT_EQ(run.result, OPTION_OK) << c.words[1];
        EXPECT_EQ((*run.options).*c.field, c.value) << c.words[1];
        EXPECT_EQ(run.out, "") << c.words[1];
    }

}

TEST(ParamToolOptionsTest, ShortNamesAndValues) {
    // Several short names begin alike and must be matched whole: -a and -au are two options, and
    // -db takes the database while -d takes its type.
    Parsed run({"-db", "d", "-u", "me", "-p", "pw", "-f", "out.csv", "-a", "-au", "/tmp", "-pa", "^A", "-s", "S1",
                "-c", "-ve", "-i", "-e", "-fo"});
    const ParamToolOptionsC& o = *run.options;
    EXPECT_EQ(run.result, OPTION_OK);
    EXPECT_STREQ(o.db, "d");
    EXPECT_STREQ(o.user, "me");
    EXPECT_STREQ(o.pass, "pw");
    EXPECT_STREQ(o.file, "out.csv");
    EXPECT_STREQ(o.autoPath, "/tmp");
    EXPECT_STREQ(o.parameter, "^A");
    EXPECT_STREQ(o.set, "S1");
    for (int flag : {o.autoFile, o.createSets, o.verbose, o.ignoreErrors, o.expand, o.forceHidden}) {
        EXPECT_EQ(flag, 1);
    }
    // The -ve above means verbose and must leave version alone.
    EXPECT_EQ(o.version, 0);
}

TEST(ParamToolOptionsTest, HandlerErrorEndsParsing) {
    // The bad mode comes first, so verbose staying 0 shows that the words after it are not
    // handled.
    Parsed run({"--mode", "foo", "--verbose"});
    EXPECT_EQ(run.result, OPTION_HANDLER_ERROR);
    EXPECT_EQ(run.options->verbose, 0);
    // The message repeats the word in upper case: foo is shown as FOO.
    EXPECT_EQ(run.err, "ERROR: Invalid mode specification: 'FOO'. Valid modes are: export,import,list\n");
    // Only the start of the standard output is compared; what follows the version line is left
    // open.
    EXPECT_EQ(run.out.rfind("ORDOPARAM, v. 2.0.1.968 \n", 0), 0u);
}
