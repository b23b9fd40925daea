#include "viewerlib/SysProcessSnapshotC.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "ProcessTestSupport.h"

extern char** environ;

using namespace proctest;

namespace {

TEST(SysProcessSnapshotCTest, ParentOfThisProcessAndOfNone) {
    EXPECT_EQ(SysProcessSnapshotC::GetParentPID(getpid()), getppid());
    EXPECT_EQ(SysProcessSnapshotC::GetParentPID(-5), -1);
    EXPECT_GT(SysProcessSnapshotC().Count(), 1);
}

TEST(SysProcessSnapshotCTest, ChildListIsDepthFirstAndRecursiveOnRequest) {
    ProcessFolder folder;
    std::string ready = folder.Ready();
    char mode[] = "tree";
    char* argv[] = {const_cast<char*>(Helper()), mode, ready.data(), nullptr};
    pid_t helper = -1;
    ASSERT_EQ(posix_spawn(&helper, Helper(), nullptr, nullptr, argv, environ), 0);
    ASSERT_TRUE(folder.WaitReady(3));
    // The grandchild announces itself before the child, and the helper last.
    const std::vector<int> pids = folder.Pids();
    const int child = pids[1];
    const int grandchild = pids[0];

    SysProcessSnapshotC snapshot;
    std::vector<int> ids{42};
    EXPECT_EQ(snapshot.GetChildList(helper, ids, true), 2);
    EXPECT_EQ(ids, (std::vector<int>{42, child, grandchild}));
    ids.clear();
    EXPECT_EQ(snapshot.GetChildList(helper, ids, false), 1);
    EXPECT_EQ(ids, std::vector<int>{child});
    EXPECT_EQ(SysProcessSnapshotC::GetParentPID(grandchild), child);

    for (int pid : pids) kill(pid, SIGKILL);
    waitpid(helper, nullptr, 0);
}

// A process that is reaped between the open and the read of its /proc
// entry makes the read fail: it counts as gone.
TEST(SysProcessSnapshotCTest, AProcessReapedWhileItIsReadCountsAsGone) {
    std::atomic<pid_t> last{-1};
    std::atomic<bool> stop{false};
    std::thread churn([&] {
        while (!stop) {
            const pid_t pid = fork();
            if (pid == 0) _exit(0);
            if (pid < 0) continue;
            last = pid;
            usleep(50);
            waitpid(pid, nullptr, 0);
        }
    });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (std::chrono::steady_clock::now() < end) {
        EXPECT_NO_THROW(SysProcessSnapshotC::GetParentPID(last));
    }
    stop = true;
    churn.join();
}

}  // namespace
