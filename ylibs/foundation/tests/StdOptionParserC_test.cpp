/*
 * Runs StdOptionParserC over made-up command lines and checks the result code, the help text and
 * the trace settings that its debug options leave behind. Args builds a C-style argv, DemoParser
 * adds two options and collects the help instead of printing it, and the fixture captures trace
 * lines and reads level and mask back. Those settings belong to the process, not to the parser, so
 * they have to be reset between tests.
 */
#include "foundation/StdOptionParserC.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Trace.h"

namespace {

// Must stay where it was built: pointers refers to characters inside storage, so a copy would
// still point into the original.
struct Args {
    // The program name goes in before the pointers are taken, because an insert moves the strings
    // and with them any short text kept inside the string object. The closing null follows the
    // argv convention and is not counted by argc.
    explicit Args(std::vector<std::string> words) : storage(std::move(words)) {
        storage.insert(storage.begin(), "demo");
        for (auto& word : storage) pointers.push_back(word.data());
        pointers.push_back(nullptr);
    }
    int argc() const { return static_cast<int>(storage.size()); }
    char** argv() { return pointers.data(); }
    std::vector<std::string> storage;
    std::vector<char*> pointers;
};

class DemoParser : public StdOptionParserC {
public:
    // The 4, 12 and 20 match the column widths in kDemoHelp: "-q" is padded to 4, "--quiet" to 12
    // and the description to 20, with a space around each column.
    explicit DemoParser(Args& args) : StdOptionParserC(args.argc(), args.argv(), false, 4, 12, 20) {
        AddFlag(&quiet, 0, "quiet", "Say nothing.");
        AddString(out, "out", "<file>", "Write the result to this file.");
        SetUsage("Usage: demo");
    }
    void PrintHelp(const char* text) override { printed.push_back(text); }

    int quiet = 0;
    // One byte more than kOptionTextMax, for the terminating null.
    char out[kOptionTextMax + 1] = "";
    std::vector<std::string> printed;
};

class StdOptionParserTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetTraceWriter([this](std::string_view line) { trace.emplace_back(line); });
    }
    // The writer captured the fixture, so it must not stay installed once the test object is gone.
    void TearDown() override {
        DebugStreamC::Enable(0);
        SetDebugLevelMask(0, TRACE_MASK_DEFAULT);
        SetTraceWriter(nullptr);
    }
    static int Level() {
        int level = 0;
        GetDebugLevelMask(&level, nullptr);
        return level;
    }
    static unsigned Mask() {
        unsigned mask = 0;
        GetDebugLevelMask(nullptr, &mask);
        return mask;
    }
    std::vector<std::string> trace;
};

// A word too long for its column is cut: "--debug-level" has 13 characters and breaks after 11 in
// the column of 12, its value name following on the next line. Descriptions break at spaces.
const char* const kDemoHelp =
    "Usage: demo                                        \n"
    " -q   --quiet      Say nothing.         \n"
    " -o   --out        Write the result to  \n"
    "      <file>       this file.           \n"
    " -d   --debug-lev  Set debug printout   \n"
    "      el <level>   level.               \n"
    " -de  --debug-mod  Set modules list     \n"
    "      ule          for debug            \n"
    "      <module>+    printouts.           \n"
    " -h   --help       Display help         \n"
    "                   message.             \n";

}  // namespace

TEST_F(StdOptionParserTest, HelpTableIsThreeWrappedColumns) {
    Args args({"--help"});
    DemoParser parser(args);
    EXPECT_EQ(parser.Parse(), OPTION_OK);
    EXPECT_TRUE(parser.HelpRequested());
    ASSERT_EQ(parser.printed.size(), 1u);
    EXPECT_EQ(parser.printed[0], kDemoHelp);

    // The footer follows the table as it stands, without padding.
    parser.SetFooter("Footer.\n");
    EXPECT_EQ(std::string(parser.HelpText().CStr()), std::string(kDemoHelp) + "Footer.\n");
}

TEST_F(StdOptionParserTest, HelpIsPrintedOnErrorsAndWithoutArguments) {
    // Leaves just the program name, so argc is 1.
    Args none({});
    DemoParser empty(none);
    EXPECT_EQ(empty.Parse(), OPTION_NO_ARGUMENTS);
    EXPECT_EQ(empty.printed, std::vector<std::string>{kDemoHelp});

    Args unknown({"--bogus"});
    DemoParser failing(unknown);
    EXPECT_EQ(failing.Parse(), OPTION_UNKNOWN);
    EXPECT_EQ(failing.printed.size(), 1u);

    Args fine({"-q", "--out", "x"});
    DemoParser quiet(fine);
    EXPECT_EQ(quiet.Parse(), OPTION_OK);
    EXPECT_TRUE(quiet.printed.empty());
    EXPECT_EQ(quiet.quiet, 1);
    EXPECT_STREQ(quiet.out, "x");
}

TEST_F(StdOptionParserTest, DebugLevelForms) {
    struct Case {
        std::vector<std::string> words;
        int result;
        int level;
    };
    // A value may be a word of its own or be joined to the option, but "=" is not a separator:
    // "=5" is taken as the value and fails. "0x1f" is read as hexadecimal, 31, and "1a" is refused
    // whole rather than read as 1.
    const Case cases[] = {
        {{"--debug-level", "5"}, OPTION_OK, 5},  {{"--debug-level5"}, OPTION_OK, 5},
        {{"-d5"}, OPTION_OK, 5},                 {{"--debug-level=5"}, OPTION_NOT_INTEGER, 0},
        {{"--debug-level", "0x1f"}, OPTION_OK, 31}, {{"--debug-level", "1a"}, OPTION_NOT_INTEGER, 0},
    };
    for (const auto& c : cases) {
        Args args(c.words);
        DemoParser parser(args);
        EXPECT_EQ(parser.Parse(), c.result) << c.words[0];
        // Failing rows expect 0 straight after rows that set 5, 5 or 31, so no level may carry
        // over from one row to the next.
        EXPECT_EQ(Level(), c.level) << c.words[0];
        EXPECT_EQ(Mask(), 0u) << c.words[0];
        EXPECT_EQ(parser.printed.size(), c.result == OPTION_OK ? 0u : 1u);
        DebugStreamC::Enable(0);
    }
}

TEST_F(StdOptionParserTest, DebugLevelTraceLines) {
    Args args({"--debug-level", "0x1f"});
    DemoParser parser(args);
    EXPECT_EQ(parser.Parse(), OPTION_OK);
    EXPECT_TRUE(IsDebugEnabled());
    EXPECT_EQ(trace, (std::vector<std::string>{"Current debug level 31\n", "Debug level=31 debugMask=0\n",
                                                "DEBUG LEVEL/MASK : 31, 0x0\n"}));
}

TEST_F(StdOptionParserTest, DebugModulesAddKnownBitsAndWarnOnOthers) {
    // "-de" has to match as an option of its own, not as "-d" with the value "e". Lists are split
    // at commas without trimming, so " yss" keeps its space and is unknown. Naming csv twice sets
    // the same bit, and an unknown name warns without failing the parse.
    Args args({"--debug-module", "csv,bogus,oep", "-de", "csv, yss", "--debug-level", "2"});
    DemoParser parser(args);
    EXPECT_EQ(parser.Parse(), OPTION_OK);
    EXPECT_EQ(Level(), 2);
    EXPECT_EQ(Mask(), TRACE_MASK_CSV | TRACE_MASK_OEP);
    EXPECT_EQ(trace, (std::vector<std::string>{
                         "Module to debug csv\n", "WARNING unknown module id bogus\n", "Module to debug oep\n",
                         "Module to debug csv\n", "WARNING unknown module id  yss\n", "Current debug level 2\n",
                         "Debug level=2 debugMask=80010\n", "DEBUG LEVEL/MASK : 2, 0x80010\n"}));
}

TEST_F(StdOptionParserTest, ShortAndLongFormsOfDisplayNames) {
    EXPECT_STREQ(StdOptionParserC::ShortForm(" --help -h").CStr(), "-h");
    EXPECT_STREQ(StdOptionParserC::LongForm(" --help -h").CStr(), "--help");
    EXPECT_STREQ(StdOptionParserC::ShortForm(" --x").CStr(), "");
    EXPECT_STREQ(StdOptionParserC::LongForm(" --x").CStr(), "--x");
}
