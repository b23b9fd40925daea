#include "SignalCleanupC.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// A new file, as the export's temporary file would be.
std::string MakeFile() {
    char name[] = "/tmp/signal_cleanup_XXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    return fd >= 0 ? name : "";
}

volatile sig_atomic_t gCaught = 0;
void Catch(int) { gCaught = 1; }

// Every signal that ends a process by default and comes from outside it.
TEST(SignalCleanupCTest, EachSignalRemovesTheFileThenEndsTheProcessAsItWould) {
    for (int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ,
                       SIGVTALRM, SIGPROF, SIGPOLL, SIGPWR, SIGSTKFLT, SIGRTMIN, SIGRTMAX}) {
        const std::string file = MakeFile();
        ASSERT_FALSE(file.empty());
        EXPECT_EXIT(
            {
                const rlimit noCore{};  // some of them leave a core file by default
                setrlimit(RLIMIT_CORE, &noCore);
                SignalCleanupC cleanup;
                cleanup.Arm(file);
                raise(signal);
            },
            ::testing::KilledBySignal(signal), "")
            << signal;
        EXPECT_FALSE(std::filesystem::exists(file)) << signal;
        std::filesystem::remove(file);
    }
}

// Run with nohup, a program keeps ignoring SIGHUP; disarmed, it has its
// own handlers back.
TEST(SignalCleanupCTest, AnIgnoredSignalStaysIgnoredAndDisarmPutsTheHandlersBack) {
    const std::string file = MakeFile();
    ASSERT_FALSE(file.empty());
    EXPECT_EXIT(
        {
            signal(SIGHUP, SIG_IGN);
            signal(SIGTERM, Catch);
            SignalCleanupC cleanup;
            cleanup.Arm(file);
            raise(SIGHUP);
            cleanup.Disarm();
            raise(SIGTERM);
            exit(std::filesystem::exists(file) && gCaught == 1 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    std::filesystem::remove(file);
}

}  // namespace
