// The command line of the application object: the usage box, the exit
// codes, the debug options and --reset.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ModalAnswerer.h"
#include "TelTestMain.h"
#include "app/TELApp.h"
#include "foundation/Trace.h"
#include "storage/SessionsDb.h"

namespace {

struct ArgsCase {
    std::vector<std::string> args;
    bool goOn;
    int exitCode;
};

class ProcessArgsTest : public ::testing::Test {
protected:
    // Tracing and the debug settings belong to the whole process. The empty writer swallows what
    // the runs trace, and TearDown takes it out and resets level and mask, so that the level 3 set
    // by one test doesn't reach the next.
    void SetUp() override {
        SetTraceWriter([](std::string_view) {});
    }
    void TearDown() override {
        SetTraceWriter({});
        DebugStreamC::Enable(0);
        SetDebugLevelMask(0, TRACE_MASK_DEFAULT);
    }

    static bool Run(std::vector<std::string> args) {
        // The name goes in before any pointer is taken, because an insert can move the strings.
        // The pointers refer to this function's own copy and end with the call. {"--debug-level",
        // "3"} becomes an argc of 3 and four pointers, the last one null, as main receives them.
        args.insert(args.begin(), "sorvi");
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        return teltest::App().processArgs(static_cast<int>(args.size()), argv.data());
    }
};

TEST_F(ProcessArgsTest, HelpAndBadOptionsShowTheUsageAndEndWithTheirCodes) {
    const ArgsCase cases[] = {
        {{"--help"}, false, 0},
        {{"--bogus"}, false, 2},
        {{"--debug-level", "x"}, false, 2},
        {{"--reset", "--help"}, false, 0},
    };
    for (const ArgsCase& c : cases) {
        viewertest::ModalAnswerer answerer;
        // The answer is queued before Run because the box opens inside that call. A new answerer
        // for each case makes the count of one record below mean this case's box alone.
        answerer.Next().Press(QMessageBox::Ok);
        EXPECT_EQ(Run(c.args), c.goOn) << c.args[0];
        EXPECT_EQ(teltest::App().commandLineExitCode(), c.exitCode) << c.args[0];
        ASSERT_EQ(answerer.Records().size(), 1u) << c.args[0];
        const auto& box = answerer.Records()[0];
        EXPECT_EQ(box.title, "Sorvi Executable");
        EXPECT_TRUE(box.text.startsWith("USAGE: sorvi [options]\n")) << box.text.toStdString();
        EXPECT_TRUE(box.text.contains("--reset"));
        EXPECT_TRUE(box.text.contains("Reset application setting to factory defaults"));
        EXPECT_TRUE(box.text.contains("--debug-level <level>"));
        EXPECT_FALSE(box.text.contains('\t'));
    }
}

TEST_F(ProcessArgsTest, NoArgumentsGoOnWithoutABox) {
    viewertest::ModalAnswerer answerer;
    EXPECT_TRUE(Run({}));
    EXPECT_EQ(teltest::App().commandLineExitCode(), 0);
}

TEST_F(ProcessArgsTest, DebugLevelWithoutModuleTracesTheDefaultModule) {
    ASSERT_TRUE(Run({"--debug-level", "3"}));
    int level = 0;
    unsigned mask = 0;
    GetDebugLevelMask(&level, &mask);
    EXPECT_EQ(level, 3);
    EXPECT_EQ(mask, TRACE_MASK_DEFAULT);

    ASSERT_TRUE(Run({"--debug-level", "2", "--debug-module", "viewer"}));
    GetDebugLevelMask(&level, &mask);
    EXPECT_EQ(mask, DebugModuleMask("viewer"));
}

TEST_F(ProcessArgsTest, ResetCopiesTheDefaultFilesOverTheUsers) {
    teltest::App().init();
    SessionData extra;
    ASSERT_TRUE(TELApp::sessionsDb()->addSession("extra", extra));
    ASSERT_TRUE(Run({"--reset"}));
    // The names are listed only after a second init, so that they show what the application finds
    // after the reset. "extra" must be gone by then.
    teltest::App().init();
    PagedArrayC<StringC> names;
    ASSERT_TRUE(TELApp::sessionsDb()->listSessions(names));
    std::vector<std::string> listed;
    // The walk starts at -1, ahead of index 0, and ends at the first negative index.
    for (int i = names.NextUsed(-1); i >= 0; i = names.NextUsed(i)) listed.push_back(names.Get(i)->CStr());
    EXPECT_EQ(listed, std::vector<std::string>{"Default"});
}

}  // namespace
