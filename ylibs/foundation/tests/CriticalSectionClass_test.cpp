/*
 * Exercises a re-entrant lock that can trace its use under a name. The fixture collects trace
 * lines in a vector, which the first two tests compare with their Enter and Leave calls. The last
 * one has four threads compete for a lock.
 */
#include "foundation/CriticalSectionClass.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "foundation/Trace.h"

namespace {

class CriticalSectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The writer holds a pointer to this fixture, so TearDown has to detach it before the
        // fixture is destroyed.
        SetTraceWriter([this](std::string_view line) { lines.emplace_back(line); });
        DebugStreamC::Enable(1);
        SetDebugLevelMask(3, TRACE_MASK_DEFAULT);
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

TEST_F(CriticalSectionTest, NamedLockTracesEnterAndLeave) {
    CriticalSectionClass lock("queue");
    lock.Enter();
    // The same thread gets in again without blocking; each Enter needs its own Leave.
    lock.Enter();  // re-entrant
    lock.Leave();
    lock.Leave();
    EXPECT_EQ(lines, (std::vector<std::string>{"queue:E\n", "queue:E\n", "queue:L\n", "queue:L\n"}));
}

TEST_F(CriticalSectionTest, NameLimits) {
    struct Case { const char* given; const char* kept; };
    const std::string longest(31, 'n');
    const std::string tooLong(32, 'n');
    // A name of 31 characters is kept, one of 32 is dropped entirely rather than cut, and a lock
    // with no name traces nothing.
    const Case cases[] = {{nullptr, ""}, {"", ""}, {longest.c_str(), longest.c_str()}, {tooLong.c_str(), ""}};
    for (const auto& c : cases) {
        CriticalSectionClass lock(c.given);
        EXPECT_STREQ(lock.Name(), c.kept);
        lines.clear();
        lock.Enter();
        lock.Leave();
        EXPECT_EQ(lines.size(), c.kept[0] ? 2u : 0u);
    }
}

TEST_F(CriticalSectionTest, ExcludesOtherThreads) {
    CriticalSectionClass lock;
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                // Held for one pass of the loop. Without it the threads' increments could overlap
                // and get lost, and the sum would miss 4 * 20000.
                CriticalSectionGuardC guard(lock);
                ++counter;
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(counter, 80000);
}
