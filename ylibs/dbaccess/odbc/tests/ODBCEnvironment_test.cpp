// The environment's connection pool: limit, arrival order, no lost wake-up.

#include "OdbcTestSources.h"
#include "dbaccess/odbc/ODBCConnectionC.h"
#include "dbaccess/odbc/ODBCEnvironmentC.h"
#include "foundation/tests/Eventually.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Taken from the pool itself, so the tests follow a change of the limit.
constexpr int kMax = ODBCEnvironmentC::kMaxConnections;
// Generous, so that a loaded machine does not fail the pool tests.
constexpr int kPatienceMs = 30000;

// Ends a hung test instead of letting it wait for ever.
class WatchdogC {
public:
    // Waits on the flag and not on the notification alone: a spurious wake-up does not end the
    // wait, and a done_ set before the thread gets here is still seen.
    explicit WatchdogC(std::chrono::seconds limit)
        : thread_([this, limit] {
              std::unique_lock<std::mutex> lock(mutex_);
              if (!done_cv_.wait_for(lock, limit, [this] { return done_; })) {
                  fprintf(stderr, "watchdog: the pool test hung\n");
                  // Leaves without running destructors or exit handlers, which could themselves
                  // block on the threads that hang.
                  std::_Exit(1);
              }
          }) {}
    ~WatchdogC() {
        {
            // Without the lock, done_ could change between the thread's check and its sleep; the
            // notification would be lost and join would last until the limit.
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        done_cv_.notify_one();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable done_cv_;
    bool done_ = false;
    // Declared last, since members are built in order and the thread uses the mutex, the condition
    // and the flag as soon as it starts.
    std::thread thread_;
};

// Each test has a pool of its own. Taking a connection only occupies a slot; nothing is opened
// until Connect is called.
class ODBCEnvironmentTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(env_.IsValid()) << env_.GetErrorText(); }

    // Passes no time limit, so it blocks while every slot is taken.
    ODBCConnectionC* Get() { return env_.GetConnection(source_.dsn.c_str(), "", ""); }

    // Takes every slot.
    std::vector<ODBCConnectionC*> Fill() {
        std::vector<ODBCConnectionC*> held;
        // Needs an empty pool: with one slot already out, the last Get would wait for a release
        // that this thread cannot make.
        for (int i = 0; i < kMax; ++i) held.push_back(Get());
        return held;
    }

    const OdbcTestSource& source_ = OdbcTestSources::Get().Source("sqlite");
    ODBCEnvironmentC env_;
};

TEST_F(ODBCEnvironmentTest, EnvironmentIsSetUpForOdbc3) {
    EXPECT_EQ(env_.GetErrorCode(), 0) << env_.GetErrorText();
    EXPECT_EQ(env_.GetActiveCount(), 0);
    EXPECT_EQ(env_.GetWaitingCount(), 0);
}

TEST_F(ODBCEnvironmentTest, DataSourceNamesAreListedWholeAndOnceEach) {
    // 46 characters, so a list that cut names to 32 would not contain it.
    const std::string longName = "ordo_listed_with_a_name_longer_than_thirty_two";
    OdbcTestSources::Get().AddDsn(longName, "Driver=SQLite3\nDatabase=/nonexistent/listed.db\n");
    const std::vector<std::string> names = env_.GetDataSourceNames();
    for (const std::string& expected : {source_.dsn, longName}) {
        EXPECT_EQ(std::count(names.begin(), names.end(), expected), 1) << expected;
    }
    // The set drops duplicates, so equal sizes mean that no name in the whole list occurs twice,
    // not just the two counted above.
    const std::set<std::string> distinct(names.begin(), names.end());
    EXPECT_EQ(distinct.size(), names.size());
}

TEST_F(ODBCEnvironmentTest, TenThreadsHoldTenConnectionsAndAnEleventhWaits) {
    WatchdogC watchdog(120s);
    // Each thread writes an element of its own, the last one being for the extra caller, so the
    // vector needs no lock.
    std::vector<ODBCConnectionC*> got(kMax + 1, nullptr);
    std::atomic<int> holding{0};
    std::mutex releaseMutex;
    std::condition_variable releaseCv;
    // Tells the holders who may release: -1 nobody, 3 only thread 3, kMax all that still hold a
    // connection.
    int releaseIndex = -1;
    std::vector<std::thread> threads;
    for (int i = 0; i < kMax; ++i) {
        threads.emplace_back([&, i] {
            got[i] = Get();
            // Comes after the write to got[i], so once the main thread reads kMax here it can read
            // all the pointers.
            ++holding;
            std::unique_lock<std::mutex> lock(releaseMutex);
            releaseCv.wait(lock, [&] { return releaseIndex == i || releaseIndex == kMax; });
            env_.ReleaseConnection(got[i]);
        });
    }
    ASSERT_TRUE(Eventually([&] { return holding == kMax; }, kPatienceMs));
    std::set<ODBCConnectionC*> distinct(got.begin(), got.begin() + kMax);
    EXPECT_EQ(distinct.size(), static_cast<size_t>(kMax));
    EXPECT_EQ(distinct.count(nullptr), 0u);
    EXPECT_EQ(env_.GetActiveCount(), kMax);

    std::atomic<bool> eleventhServed{false};
    threads.emplace_back([&] {
        got[kMax] = Get();
        eleventhServed = true;
    });
    // Only when the caller stands in the queue does the check below mean something; before that,
    // the flag could be false just because the thread has not run yet.
    ASSERT_TRUE(Eventually([&] { return env_.GetWaitingCount() == 1; }, kPatienceMs));
    EXPECT_FALSE(eleventhServed);

    {
        std::lock_guard<std::mutex> lock(releaseMutex);
        releaseIndex = 3;
    }
    releaseCv.notify_all();
    ASSERT_TRUE(Eventually([&] { return eleventhServed.load(); }, kPatienceMs));
    EXPECT_NE(got[kMax], nullptr);
    // The slot of thread 3 went to the waiting caller, so the count is back at the limit.
    EXPECT_EQ(env_.GetActiveCount(), kMax);
    EXPECT_EQ(env_.GetWaitingCount(), 0);

    {
        std::lock_guard<std::mutex> lock(releaseMutex);
        releaseIndex = kMax;
    }
    releaseCv.notify_all();
    for (std::thread& thread : threads) thread.join();
    // The extra thread ended without releasing its connection, so it is given back here.
    env_.ReleaseConnection(got[kMax]);
    EXPECT_EQ(env_.GetActiveCount(), 0);
}

TEST_F(ODBCEnvironmentTest, WaitersAreServedInArrivalOrder) {
    WatchdogC watchdog(120s);
    std::vector<ODBCConnectionC*> held = Fill();
    std::mutex orderMutex;
    std::vector<int> order;
    std::vector<ODBCConnectionC*> served;
    std::vector<std::thread> waiters;
    for (int w = 0; w < 3; ++w) {
        waiters.emplace_back([&, w] {
            ODBCConnectionC* connection = Get();
            std::lock_guard<std::mutex> lock(orderMutex);
            order.push_back(w);
            served.push_back(connection);
        });
        // Each waiter is queued before the next one starts, which fixes the arrival order as 0, 1,
        // 2.
        ASSERT_TRUE(Eventually([&] { return env_.GetWaitingCount() == w + 1; }, kPatienceMs));
    }
    for (int r = 0; r < 3; ++r) {
        env_.ReleaseConnection(held[r]);
        // Waits until the served thread has recorded itself. After two releases at once, two
        // served threads could reach orderMutex in either order and the test would fail without a
        // fault in the pool.
        ASSERT_TRUE(Eventually([&] {
            std::lock_guard<std::mutex> lock(orderMutex);
            return order.size() == static_cast<size_t>(r + 1);
        }, kPatienceMs));
    }
    for (std::thread& thread : waiters) thread.join();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    for (ODBCConnectionC* connection : served) env_.ReleaseConnection(connection);
    for (int r = 3; r < kMax; ++r) env_.ReleaseConnection(held[r]);
    EXPECT_EQ(env_.GetActiveCount(), 0);
}

// A bounded wait that finds no slot ends empty-handed and leaves the queue:
// the caller behind it is served by the next release, and a bounded caller
// that a release reaches in time is served too.
TEST_F(ODBCEnvironmentTest, ABoundedWaitEndsEmptyHandedOutOfTheQueue) {
    WatchdogC watchdog(120s);
    std::vector<ODBCConnectionC*> held = Fill();
    std::atomic<ODBCConnectionC*> patient{nullptr};
    // Queues first, so the bounded call that follows stands behind it.
    std::thread unbounded([&] { patient = Get(); });
    ASSERT_TRUE(Eventually([&] { return env_.GetWaitingCount() == 1; }, kPatienceMs));
    bool timedOut = false;
    EXPECT_EQ(env_.GetConnection(source_.dsn.c_str(), "", "", 200, &timedOut), nullptr);
    EXPECT_TRUE(timedOut);
    // The one left is the unbounded caller; the bounded call took itself out when its 200 ms were
    // over.
    EXPECT_EQ(env_.GetWaitingCount(), 1);
    env_.ReleaseConnection(held[0]);
    ASSERT_TRUE(Eventually([&] { return patient != nullptr; }, kPatienceMs));
    unbounded.join();

    std::thread releaser([&] {
        // Holds the release back until the call below is queued, so that it reaches a waiting
        // caller and not an idle pool. EXPECT lets the release go ahead even when the check fails.
        EXPECT_TRUE(Eventually([&] { return env_.GetWaitingCount() == 1; }, kPatienceMs));
        env_.ReleaseConnection(held[1]);
    });
    // timedOut is still true from the first call, so the check below also shows that a served call
    // sets it to false.
    ODBCConnectionC* served = env_.GetConnection(source_.dsn.c_str(), "", "", kPatienceMs, &timedOut);
    releaser.join();
    EXPECT_NE(served, nullptr);
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(env_.GetWaitingCount(), 0);
    env_.ReleaseConnection(served);
    env_.ReleaseConnection(patient);
    for (int r = 2; r < kMax; ++r) env_.ReleaseConnection(held[r]);
    EXPECT_EQ(env_.GetActiveCount(), 0);
}

// Two releases in a row, the first waking a waiter before it has run, and a
// caller arriving meanwhile: both callers get a slot without a third release.
TEST_F(ODBCEnvironmentTest, NoWaiterSleepsBesideAFreeSlot) {
    WatchdogC watchdog(300s);
    // What happens depends on how the threads interleave, so the sequence is repeated to meet
    // different timings.
    for (int round = 0; round < 50; ++round) {
        std::vector<ODBCConnectionC*> held = Fill();
        std::atomic<ODBCConnectionC*> first{nullptr}, second{nullptr};
        std::thread a([&] { first = Get(); });
        ASSERT_TRUE(Eventually([&] { return env_.GetWaitingCount() == 1; }, kPatienceMs));
        env_.ReleaseConnection(held[0]);
        env_.ReleaseConnection(held[1]);
        // May ask before the first waiter has run. Two slots came back for two callers, so neither
        // may be left asleep, whichever gets its slot first.
        std::thread b([&] { second = Get(); });
        ASSERT_TRUE(Eventually([&] { return first != nullptr && second != nullptr; }, kPatienceMs))
            << "round " << round;
        a.join();
        b.join();
        // The kMax - 2 connections still held plus the two just taken.
        EXPECT_EQ(env_.GetActiveCount(), kMax);
        env_.ReleaseConnection(first);
        env_.ReleaseConnection(second);
        for (int r = 2; r < kMax; ++r) env_.ReleaseConnection(held[r]);
    }
}

TEST_F(ODBCEnvironmentTest, ReleasingAForeignPointerChangesNothing) {
    ODBCEnvironmentC other;
    ODBCConnectionC* foreign = other.GetConnection(source_.dsn.c_str(), "", "");
    ODBCConnectionC* own = Get();
    // The pool has to recognise its own connections: neither count may change, and the foreign
    // connection must stay usable by its owner.
    env_.ReleaseConnection(foreign);
    env_.ReleaseConnection(nullptr);
    EXPECT_EQ(env_.GetActiveCount(), 1);
    EXPECT_EQ(other.GetActiveCount(), 1);
    EXPECT_TRUE(foreign->Connect()) << "still alive: " << foreign->GetErrorText();
    foreign->Disconnect();
    other.ReleaseConnection(foreign);
    env_.ReleaseConnection(own);
    env_.ReleaseConnection(own);  // a second release of the same pointer is ignored too
    EXPECT_EQ(env_.GetActiveCount(), 0);
}

TEST_F(ODBCEnvironmentTest, DeletingTheEnvironmentClosesConnectionsStillOut) {
    ODBC_REQUIRE_SOURCE(source_);
    auto env = std::make_unique<ODBCEnvironmentC>();
    for (int i = 0; i < 3; ++i) {
        // The pointer is dropped without a release, so closing and freeing the connection falls to
        // the environment's destructor.
        ODBCConnectionC* connection = env->GetConnection(source_.dsn.c_str(), "", "");
        ASSERT_TRUE(connection->Connect()) << connection->GetErrorText();
    }
    EXPECT_EQ(env->GetActiveCount(), 3);
    env.reset();  // leak checkers see what is left behind
}

TEST_F(ODBCEnvironmentTest, StressNeverExceedsTheLimitAndEnds) {
    WatchdogC watchdog(300s);
    // 20 * 200 = 4000 takes in all, by more threads than there are slots, so callers keep meeting
    // a full pool.
    constexpr int kThreads = 20, kIterations = 200;
    std::atomic<int> inUse{0}, maxInUse{0}, failures{0}, nulls{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kIterations; ++i) {
                ODBCConnectionC* connection = Get();
                if (connection == nullptr) {
                    ++nulls;
                    continue;
                }
                int now = ++inUse;
                int seen = maxInUse.load();
                // Raises maxInUse to now unless a higher value is there. A failed exchange reloads
                // seen: with now 5 and seen 4, if another thread stores 6 first, seen becomes 6
                // and the loop ends.
                while (now > seen && !maxInUse.compare_exchange_weak(seen, now)) {
                }
                if (env_.GetActiveCount() > kMax) ++failures;
                // On turns 0, 8, 16 and so on the thread gives up the processor while it holds a
                // connection, which varies the overlap.
                if ((i & 7) == 0) std::this_thread::yield();
                // Lowered before the release: the other way round, the next holder could count
                // itself while this one is still counted, and maxInUse could pass kMax although
                // the pool kept its limit.
                --inUse;
                env_.ReleaseConnection(connection);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(nulls, 0);
    EXPECT_EQ(failures, 0);
    EXPECT_LE(maxInUse, kMax);
    EXPECT_GT(maxInUse, 1) << "the threads overlapped";
    EXPECT_EQ(env_.GetActiveCount(), 0);
    EXPECT_EQ(env_.GetWaitingCount(), 0);
}

}  // namespace
