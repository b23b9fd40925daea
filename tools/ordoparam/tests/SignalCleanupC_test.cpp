#include "SignalCleanupC.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

class SignalCleanupCTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/signal_cleanup_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        file = dir + "/export.XXXXXX";
        std::ofstream(file) << "partial";
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string dir;
    std::string file;
};

volatile sig_atomic_t gCaught = 0;
void Catch(int) { gCaught = 1; }

TEST_F(SignalCleanupCTest, EachSignalRemovesTheFileThenEndsTheProcessAsItWould) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        EXPECT_EXIT(
            {
                SignalCleanupC cleanup;
                cleanup.Arm(file);
                raise(signal);
            },
            ::testing::KilledBySignal(signal), "")
            << signal;
        EXPECT_FALSE(std::filesystem::exists(file)) << signal;
        std::ofstream(file) << "partial";
    }
}

// Run with nohup, a program keeps ignoring SIGHUP; disarmed, it has its
// own handlers back.
TEST_F(SignalCleanupCTest, AnIgnoredSignalStaysIgnoredAndDisarmPutsTheHandlersBack) {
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
}

}  // namespace
