/*
 * Tests starting, waiting for, stopping and prioritising a thread through Gate, whose Run blocks
 * on an event so that a test decides when the thread ends. The nice values pass through plain
 * fields, which the tests read after WaitForExit has confirmed the end. The trace fixture collects
 * the lines that Start and Stop write.
 */
#include "foundation/ThreadClass.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "foundation/EventClass.h"
#include "foundation/Trace.h"

namespace {

using Clock = std::chrono::steady_clock;

// Runs until `release` is posted, noting its nice value before and after.
class Gate : public ThreadClass {
public:
    // On Linux nice is kept per thread, hence the id from gettid. The first value is noted before
    // started is posted, so whoever has waited for started may change the priority without
    // touching niceAtStart.
    void Run() override {
        niceAtStart = getpriority(PRIO_PROCESS, gettid());
        started.Post();
        release.Wait(INFINITE);
        niceAtEnd = getpriority(PRIO_PROCESS, gettid());
        finished.Post();
    }
    EventClass started, release, finished;
    int niceAtStart = 0;
    int niceAtEnd = 0;
};

class ThreadTraceTest : public ::testing::Test {
protected:
    // Setting the level and mask writes a trace line itself, so lines is emptied last.
    void SetUp() override {
        SetTraceWriter([this](std::string_view line) { lines.emplace_back(line); });
        DebugStreamC::Enable(1);
        SetDebugLevelMask(7, TRACE_MASK_DEFAULT);
        lines.clear();
    }
    void TearDown() override {
        DebugStreamC::Enable(0);
        SetDebugLevelMask(0, TRACE_MASK_DEFAULT);
        SetTraceWriter(nullptr);
    }
    std::vector<std::string> lines;
};

}  // namespace

TEST(ThreadClass, WaitForExitWithoutThread) {
    Gate gate;
    EXPECT_EQ(gate.WaitForExit(0), 1);
    EXPECT_EQ(gate.GetPriority(), ThreadClass::PRIORITY_NORMAL);
}

TEST(ThreadClass, WaitForExitTimesOutWhileRunAndReturnsAfter) {
    Gate gate;
    ASSERT_TRUE(gate.Start());
    EXPECT_FALSE(gate.Start());  // one thread at a time
    const auto start = Clock::now();
    EXPECT_EQ(gate.WaitForExit(100), 0);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(100));
    gate.release.Post();
    EXPECT_EQ(gate.WaitForExit(10000), 1);
    EXPECT_EQ(gate.finished.Wait(0), 3);
    EXPECT_EQ(gate.WaitForExit(0), 1);

    // The release event is still set from the first run, so this one ends without another Post.
    ASSERT_TRUE(gate.Start());  // the released object can run again
    EXPECT_EQ(gate.WaitForExit(10000), 1);
}

TEST_F(ThreadTraceTest, StopTwice) {
    Gate gate;
    ASSERT_TRUE(gate.Start());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("Create thread ", 0), 0u);
    // Stop lets go of the thread without ending it: Run still waits on release, yet WaitForExit(0)
    // below returns 1 at once.
    EXPECT_EQ(gate.Stop(), 1);
    EXPECT_EQ(gate.Stop(), 1);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].rfind("Thread stopped ", 0), 0u);
    EXPECT_EQ(lines[2], "Thread already stopped\n");
    EXPECT_EQ(gate.WaitForExit(0), 1);  // nothing held any more
    // The released thread still runs; let it finish before the object goes.
    gate.release.Post();
    EXPECT_EQ(gate.finished.Wait(10000), 3);
}

TEST(ThreadClass, PriorityCodes) {
    const int base = getpriority(PRIO_PROCESS, gettid());
    // The largest offset tested is 4 and nice ends at 19, so the base needs room above it.
    if (base > 14) GTEST_SKIP() << "process already runs at nice " << base;
    struct Case { int code; int offset; };
    // Normal and unknown codes keep the creator's nice; below normal and lowest lower it.
    const Case cases[] = {{5, 0}, {99, 0}, {-1, 0}, {1, 2}, {4, 4}};
    for (const auto& c : cases) {
        Gate gate;
        gate.SetPriority(c.code);
        ASSERT_TRUE(gate.Start());
        gate.release.Post();
        ASSERT_EQ(gate.WaitForExit(10000), 1);
        EXPECT_EQ(gate.niceAtStart, base + c.offset) << c.code;
    }
}

TEST(ThreadClass, SetPriorityOnRunningThread) {
    const int base = getpriority(PRIO_PROCESS, gettid());
    if (base > 14) GTEST_SKIP() << "process already runs at nice " << base;
    Gate gate;
    ASSERT_TRUE(gate.Start());
    // Without this wait a new priority could be in force before Run notes niceAtStart.
    ASSERT_EQ(gate.started.Wait(10000), 3);
    gate.SetPriority(ThreadClass::PRIORITY_BELOW_NORMAL);
    gate.SetPriority(ThreadClass::PRIORITY_TIME_CRITICAL);  // may be refused; ignored then
    // Offsets count from the nice value at creation, not from the current one: +2 followed by +4
    // ends at base + 4, not base + 6.
    gate.SetPriority(ThreadClass::PRIORITY_LOWEST);
    gate.release.Post();
    ASSERT_EQ(gate.WaitForExit(10000), 1);
    EXPECT_EQ(gate.niceAtStart, base);
    EXPECT_EQ(gate.niceAtEnd, base + 4);
}
