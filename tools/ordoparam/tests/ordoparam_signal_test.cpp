// End-to-end tests of a signal that ends an export or a listing to a file:
// the built ordoparam is held in the rename that would put its whole new
// file in place (hold_rename), and gets the signal there; or it writes past
// its file size limit.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "OrdoparamRunner.h"

namespace {

using ordoparamtest::FileNames;
using ordoparamtest::ReadFile;
using ordoparamtest::RunOptions;
using ordoparamtest::ToolRun;
using ordoparamtest::WriteFile;

// Catches a hang only: a run takes a second at most, in a sanitizer build on
// a busy machine too.
constexpr int kHangMs = 120 * 1000;
const char kOldFile[] = "old export\n";

struct SignalCase {
    const char* name;
    std::vector<std::string> args;  // besides the database and the file
    int signal;
};

void PrintTo(const SignalCase& c, std::ostream* out) { *out << c.name; }

// True once fd is readable within the hang bound.
bool Readable(int fd) {
    pollfd ready{fd, POLLIN, 0};
    return poll(&ready, 1, kHangMs) == 1;
}

// The database, and the old file that out/export holds.
class ExportTest : public ordoparamtest::OrdoparamTest {
protected:
    void SetUp() override {
        OrdoparamTest::SetUp();
        ASSERT_EQ(mkdir(Path("out").c_str(), 0700), 0);
        WriteFile(Path("out/export"), kOldFile);
        WriteFile(Path("params.sql"), ordoparamtest::FixtureSql());
        const std::string command = "sqlite3 '" + Path("params.db") + "' < '" + Path("params.sql") + "'";
        ASSERT_EQ(system(command.c_str()), 0);
    }
};

// A file size limit below the export's size: the write past it brings
// SIGXFSZ, which removes the temporary file and ends the program.
TEST_F(ExportTest, AnExportPastTheFileSizeLimitLeavesNothingBesideTheName) {
    RunOptions limited;
    limited.fileSizeLimit = 64;
    const ToolRun run = Run({"--db", Path("params.db"), "--file", Path("out/export")}, limited);
    EXPECT_EQ(run.signal, SIGXFSZ) << "exit code " << run.exitCode << ": " << run.err;
    EXPECT_EQ(ReadFile(Path("out/export")), kOldFile);
    EXPECT_EQ(FileNames(Path("out")), std::vector<std::string>{"export"});
}

class SignalTest : public ExportTest, public ::testing::WithParamInterface<SignalCase> {
protected:
    void SetUp() override {
        ExportTest::SetUp();
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets), 0);
    }
    void TearDown() override {
        for (int fd : sockets) close(fd);
        ExportTest::TearDown();
    }

    // Starts the case's run, which holds in its rename with its end of the socket.
    pid_t StartHeld() {
        std::vector<std::string> args{"--db", Path("params.db"), "--file", Path("out/export")};
        args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
        RunOptions options;
        const char* sanitizer = getenv("ASAN_OPTIONS");
        options.env = {{"LD_PRELOAD", HOLD_RENAME_LIBRARY},
                       {"HOLD_RENAME_FD", std::to_string(sockets[1])},
                       // The library comes before the sanitizer's runtime.
                       {"ASAN_OPTIONS", (sanitizer ? std::string(sanitizer) + ":" : "") + "verify_asan_link_order=0"}};
        fcntl(sockets[1], F_SETFD, 0);
        const pid_t pid = Start(args, options);
        close(sockets[1]);
        sockets[1] = -1;
        return pid;
    }

    // Waits for the program's end, killing it after the hang bound.
    ToolRun FinishBounded(pid_t pid) {
        const int exited = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
        if (!Readable(exited)) kill(pid, SIGKILL);
        close(exited);
        return OrdoparamTest::Finish(pid);
    }

    int sockets[2] = {-1, -1};
};

TEST_P(SignalTest, TheSignalRemovesTheTemporaryFileAndEndsTheProgramAsItWould) {
    const pid_t pid = StartHeld();
    ASSERT_GT(pid, 0);
    char byte = 0;
    const bool held = Readable(sockets[0]) && read(sockets[0], &byte, 1) == 1;
    if (!held) kill(pid, SIGKILL);
    ASSERT_TRUE(held) << "no rename: " << FinishBounded(pid).err;
    const std::vector<std::string> during = FileNames(Path("out"));
    ASSERT_EQ(during.size(), 2u);
    EXPECT_TRUE(during[1].starts_with("export.")) << during[1];

    ASSERT_EQ(kill(pid, GetParam().signal), 0);
    const ToolRun run = FinishBounded(pid);
    EXPECT_EQ(run.signal, GetParam().signal) << "exit code " << run.exitCode << ": " << run.err;
    EXPECT_EQ(ReadFile(Path("out/export")), kOldFile);
    EXPECT_EQ(FileNames(Path("out")), std::vector<std::string>{"export"});
}

const std::vector<std::string> kList{"--mode", "list"};

INSTANTIATE_TEST_SUITE_P(Runs, SignalTest,
                         ::testing::Values(SignalCase{"ExportTerminated", {}, SIGTERM},
                                           SignalCase{"ExportInterrupted", {}, SIGINT},
                                           SignalCase{"ExportHungUp", {}, SIGHUP},
                                           SignalCase{"ExportQuit", {}, SIGQUIT},
                                           SignalCase{"ExportBrokenPipe", {}, SIGPIPE},
                                           SignalCase{"ExportPastTheFileSizeLimit", {}, SIGXFSZ},
                                           SignalCase{"ExportPastTheCpuLimit", {}, SIGXCPU},
                                           SignalCase{"ExportAlarm", {}, SIGALRM},
                                           SignalCase{"ExportUser1", {}, SIGUSR1},
                                           SignalCase{"ExportUser2", {}, SIGUSR2},
                                           SignalCase{"ExportRealTime", {}, SIGRTMIN},
                                           SignalCase{"ListTerminated", kList, SIGTERM},
                                           SignalCase{"ListInterrupted", kList, SIGINT},
                                           SignalCase{"ListQuit", kList, SIGQUIT}),
                         [](const ::testing::TestParamInfo<SignalCase>& info) { return std::string(info.param.name); });

}  // namespace
