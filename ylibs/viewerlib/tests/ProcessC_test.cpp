#include "viewerlib/ProcessC.h"

#include <gtest/gtest.h>
#include <semaphore.h>

#include <cerrno>

#include "ProcessTestSupport.h"

using namespace proctest;

namespace {

constexpr int kBound = 20000;  // upper bound of every wait; a passing test takes far less

class ProcessCTest : public ::testing::Test {
protected:
    // Starts the helper in a mode that announces itself, and waits for it.
    void StartWaiting(ProcessC& process, const char* mode, size_t ready = 1) {
        ASSERT_TRUE(process.Run({mode, folder.Ready()}, nullptr, nullptr, nullptr, true)) << process.GetLastErrorText();
        ASSERT_TRUE(folder.WaitReady(ready));
    }
    // The watcher left, and the program was reaped: no zombie stays.
    static void ExpectReaped(ProcessC& process) {
        ASSERT_EQ(process.Wait(kBound), 3);
        EXPECT_EQ(ProcessState(process.GetProcessId()), ' ');
    }

    ProcessFolder folder;
};

TEST_F(ProcessCTest, GracefulStopTakesTheSemaphoreThenSigtermThenForce) {
    struct Case {
        const char* mode;
        int stopResult;
        int exitCode;
    };
    const Case cases[] = {
        {"sem", ProcessC::STOP_ON_REQUEST, 0},
        {"term", ProcessC::STOP_BY_SIGTERM, 128 + SIGTERM},
        {"stubborn", ProcessC::STOP_KILLED, 128 + SIGKILL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ProcessFolder own;
        ProcessC process(0, Helper());
        process.SetStopWait(c.stopResult == ProcessC::STOP_KILLED ? 200 : kBound);
        ASSERT_TRUE(process.Run({c.mode, own.Ready()}, nullptr, nullptr, nullptr, true));
        ASSERT_TRUE(own.WaitReady(1));

        EXPECT_EQ(process.Terminate(true), 1);
        EXPECT_EQ(process.GetStopResult(), c.stopResult);
        ExpectReaped(process);
        EXPECT_EQ(process.GetExitCode(), c.exitCode);
        EXPECT_EQ(process.GetState(), ProcessC::STATE_ENDED);
        sem_t* left = sem_open(ProcessC::StopSemaphoreName(process.GetProcessId()).c_str(), 0);
        EXPECT_EQ(left, SEM_FAILED) << "the stop semaphore stays behind";
        if (left != SEM_FAILED) sem_close(left);
    }
}

TEST_F(ProcessCTest, ForcedStopKillsChildAndGrandchildOutsideTheProcessGroup) {
    ProcessC process(0, Helper());
    StartWaiting(process, "tree", 3);
    const std::vector<int> pids = folder.Pids();

    EXPECT_EQ(process.Terminate(false), 1);
    EXPECT_EQ(process.GetStopResult(), ProcessC::STOP_KILLED);
    ExpectReaped(process);
    EXPECT_EQ(process.GetExitCode(), 128 + SIGKILL);
    for (int pid : pids) EXPECT_TRUE(Eventually([pid] { return Dead(pid); })) << "process " << pid << " lives";
}

TEST_F(ProcessCTest, AnEndedProgramIsReapedWatchedOrNot) {
    for (bool watch : {true, false}) {
        SCOPED_TRACE(watch ? "watched" : "not watched");
        ProcessC process(0, Helper());
        ASSERT_TRUE(process.Run({"exit", "3"}, nullptr, nullptr, nullptr, watch));
        ExpectReaped(process);
        EXPECT_EQ(process.GetExitCode(), 3);
        EXPECT_EQ(process.GetState(), watch ? ProcessC::STATE_ENDED : ProcessC::STATE_UNWATCHED);
        // Nothing is signalled once the program was reaped.
        EXPECT_EQ(process.Terminate(false), 1);
    }
}

TEST_F(ProcessCTest, DestroyingTheObjectStopsARunningProgram) {
    int pid = -1;
    {
        ProcessC process(0, Helper());
        StartWaiting(process, "stubborn");
        pid = process.GetProcessId();
    }
    EXPECT_EQ(ProcessState(pid), ' ');
}

TEST_F(ProcessCTest, EachRedirectionAppliesOnItsOwn) {
    struct Case {
        const char* name;
        bool input;
        bool output;
    };
    const Case cases[] = {{"input only", true, false}, {"output only", false, true}, {"both", true, true}};
    WriteFile(folder.File("in.txt"), "line one\nline two\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string copy = folder.File(std::string("copy ") + c.name);
        const std::string output = folder.File(std::string("out ") + c.name);
        ProcessC process(0, Helper());
        // Without an input file the helper would read the test's own input.
        std::vector<std::string> arguments{"echo"};
        if (c.input) arguments = {"copy", copy};
        if (c.input && c.output) arguments.push_back("echo");
        ASSERT_TRUE(process.Run(arguments, nullptr, c.input ? folder.File("in.txt").c_str() : nullptr,
                                c.output ? output.c_str() : nullptr, true));
        ExpectReaped(process);
        EXPECT_EQ(process.GetExitCode(), 0);
        if (c.input) {
            EXPECT_EQ(ReadFile(copy), "line one\nline two\n");
        }
        EXPECT_EQ(std::filesystem::exists(output), c.output);
        if (c.output) {
            EXPECT_EQ(ReadFile(output), "out\nerr\n");
        }
    }
}

TEST_F(ProcessCTest, ArgumentsAndFolderReachTheProgramWithoutAShell) {
    const std::string target = folder.File("where; echo $HOME");
    ProcessC process(0, Helper());
    ASSERT_TRUE(process.Run({"cwd", target}, folder.Path().c_str(), nullptr, nullptr, true));
    ExpectReaped(process);
    EXPECT_EQ(ReadFile(target), std::filesystem::canonical(folder.Path()).string());
}

TEST_F(ProcessCTest, StartFailuresKeepTheSystemError) {
    ProcessC missing(0, folder.File("no such program").c_str());
    EXPECT_FALSE(missing.Run({}, nullptr, nullptr, nullptr, true));
    EXPECT_EQ(missing.GetLastErrorCode(), ENOENT);
    EXPECT_EQ(missing.GetProcessId(), -1);
    EXPECT_EQ(ProcessC::GetErrorText(ENOENT), "No such file or directory");

    // The output file is made even when the input file is missing.
    ProcessC noInput(0, Helper());
    const std::string output = folder.File("made.txt");
    EXPECT_FALSE(noInput.Run({"echo"}, nullptr, folder.File("absent.txt").c_str(), output.c_str(), true));
    EXPECT_EQ(noInput.GetLastErrorCode(), ENOENT);
    EXPECT_TRUE(std::filesystem::exists(output));

    ProcessC badFolder(0, Helper());
    EXPECT_FALSE(badFolder.Run({"echo"}, folder.File("absent").c_str(), nullptr, nullptr, true));
    EXPECT_EQ(badFolder.GetLastErrorCode(), ENOENT);
}

TEST_F(ProcessCTest, AStartAsAnotherUserIsRefused) {
    ProcessC process(0, Helper(), 7);
    EXPECT_FALSE(process.Run({"exit", "0"}, nullptr, nullptr, nullptr, true));
    EXPECT_EQ(process.GetLastErrorCode(), ENOTSUP);
    EXPECT_NE(process.GetLastErrorText().find("another user"), std::string::npos);
    EXPECT_EQ(process.GetProcessId(), -1);
}

}  // namespace
