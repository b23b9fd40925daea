#include "sources/JobFiber.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A loop that resumes paused fibers in the order they paused, when told.
class QueueLoop : public JobFiber::Loop {
public:
    QueueLoop() { JobFiber::SetLoop(this); }
    ~QueueLoop() override { JobFiber::SetLoop(nullptr); }

    int Depth() const override { return depth; }
    void ResumeAfter(JobFiber& fiber, std::chrono::milliseconds delay) override {
        paused.push_back(&fiber);
        delays.push_back(delay);
    }
    // Resumes the fiber that paused first; false when none waits.
    bool ResumeNext() {
        if (paused.empty()) return false;
        JobFiber* next = paused.front();
        paused.pop_front();
        next->Resume();
        return true;
    }

    int depth = 1;
    std::deque<JobFiber*> paused;
    std::vector<std::chrono::milliseconds> delays;
};

struct Counted {
    explicit Counted(int& alive) : alive(alive) { ++alive; }
    ~Counted() { --alive; }
    int& alive;
};

TEST(JobFiberTest, AJobRunsUntilItPausesAndGoesOnWhereItPausedWhenResumed) {
    QueueLoop loop;
    std::vector<std::string> steps;
    int alive = 0;
    JobFiber fiber([&] {
        Counted held(alive);
        steps.push_back("job starts");
        EXPECT_TRUE(JobFiber::Pause(0ms));
        steps.push_back("job after the first pause");
        EXPECT_TRUE(JobFiber::Pause(40ms));
        steps.push_back("job ends");
    });
    fiber.Resume();
    steps.push_back("caller");
    EXPECT_EQ(alive, 1);  // the job's locals wait on its own stack
    while (loop.ResumeNext()) steps.push_back("caller");
    EXPECT_TRUE(fiber.Ended());
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(steps, (std::vector<std::string>{"job starts", "caller", "job after the first pause", "caller",
                                               "job ends", "caller"}));
    EXPECT_EQ(loop.delays, (std::vector<std::chrono::milliseconds>{0ms, 40ms}));
    EXPECT_EQ(JobFiber::Current(), nullptr);
}

TEST(JobFiberTest, APauseIsRefusedWhereNoLoopCouldResumeItOrAnEventLoopOfItsOwnRuns) {
    EXPECT_FALSE(JobFiber::Pause(0ms));  // the thread's own stack
    bool withoutLoop = true;
    JobFiber alone([&] { withoutLoop = JobFiber::Pause(0ms); });
    alone.Resume();
    EXPECT_FALSE(withoutLoop);
    EXPECT_TRUE(alone.Ended());

    QueueLoop loop;
    bool insideItsLoop = true;
    JobFiber nested([&] {
        ++loop.depth;  // an event loop that the job began, as a dialog's
        insideItsLoop = JobFiber::Pause(0ms);
        --loop.depth;
        EXPECT_TRUE(JobFiber::Pause(0ms));
    });
    nested.Resume();
    EXPECT_FALSE(insideItsLoop);
    EXPECT_FALSE(nested.Ended());
    ++loop.depth;  // resumed from inside another loop: that depth is its own
    EXPECT_TRUE(loop.ResumeNext());
    EXPECT_TRUE(nested.Ended());
}

// A fiber started by another goes back to it when it pauses; resumed later
// from the thread's stack, it goes back there.
TEST(JobFiberTest, AFiberStartedByAnotherPausesBackToWhoeverResumedIt) {
    QueueLoop loop;
    std::vector<std::string> steps;
    std::unique_ptr<JobFiber> inner;
    JobFiber outer([&] {
        inner = std::make_unique<JobFiber>([&] {
            steps.push_back("inner starts");
            EXPECT_EQ(JobFiber::Current(), inner.get());
            JobFiber::Pause(0ms);
            steps.push_back("inner ends");
        });
        inner->Resume();
        EXPECT_EQ(JobFiber::Current(), &outer);
        steps.push_back("outer after starting inner");
        JobFiber::Pause(0ms);
        steps.push_back("outer ends");
    });
    outer.Resume();
    EXPECT_EQ(JobFiber::Current(), nullptr);
    while (loop.ResumeNext()) {
    }
    EXPECT_TRUE(outer.Ended());
    EXPECT_TRUE(inner->Ended());
    EXPECT_EQ(steps, (std::vector<std::string>{"inner starts", "outer after starting inner", "inner ends",
                                               "outer ends"}));
}

int Deep(int levels) {
    volatile char room[512] = {};
    room[0] = static_cast<char>(levels);
    if (levels == 0) {
        JobFiber::Pause(0ms);
        return room[0];
    }
    return Deep(levels - 1) + room[0];
}

// Many jobs, each pausing deep in its stack, taking turns to the end.
TEST(JobFiberTest, ManyJobsTakeTurnsEachOnItsOwnStack) {
    QueueLoop loop;
    constexpr int kJobs = 40;
    constexpr int kPauses = 50;
    std::vector<std::unique_ptr<JobFiber>> fibers;
    std::vector<int> sums(kJobs, 0);
    for (int job = 0; job < kJobs; ++job) {
        fibers.push_back(std::make_unique<JobFiber>([&sums, job] {
            for (int pause = 0; pause < kPauses; ++pause) sums[job] += Deep(64 + job);
        }));
        fibers.back()->Resume();
    }
    while (loop.ResumeNext()) {
    }
    for (int job = 0; job < kJobs; ++job) {
        EXPECT_TRUE(fibers[job]->Ended());
        const int levels = 64 + job;
        EXPECT_EQ(sums[job], kPauses * levels * (levels + 1) / 2);
    }
}

}  // namespace
