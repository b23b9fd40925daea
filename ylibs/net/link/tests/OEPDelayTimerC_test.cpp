/*
 * Runs the delay timer against the real clock and checks the bit set's search. FiredC supplies the
 * call-back: it notes key and time and posts an event that the test thread waits on. Lower time
 * bounds are slightly below the nominal delay, and upper limits are generous, so a slow machine
 * does not fail the tests.
 */
#include "net/link/OEPDelayTimerC.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "foundation/EventClass.h"
#include "net/link/BitSetC.h"

namespace {

using Clock = std::chrono::steady_clock;

// Records the call-backs; cancels each fired key unless told to keep it.
struct FiredC {
    // Guards keys and times, which the call-back fills while the test thread is waiting or
    // sleeping.
    std::mutex lock;
    std::vector<uint32_t> keys;
    std::vector<Clock::time_point> times;
    EventClass fired;
    bool cancel = true;

    // The returned function keeps this, so the FiredC must outlive the timer; the tests declare it
    // first, which destroys it last. It fits only timers whose Kind is 1.
    OEPDelayTimerC::CallbackF Callback() {
        return [this](OEPDelayTimerC& timer, uint32_t key) {
            EXPECT_EQ(timer.Kind(), 1u);
            // Cancelled before the event is posted, so a woken test finds the entry already gone.
            if (cancel) timer.Cancel(key);
            std::lock_guard<std::mutex> guard(lock);
            keys.push_back(key);
            times.push_back(Clock::now());
            fired.Post();
        };
    }
    std::vector<uint32_t> Keys() {
        std::lock_guard<std::mutex> guard(lock);
        return keys;
    }
};

long long MsSince(Clock::time_point start, Clock::time_point end) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(end - start).count();
}

TEST(OEPDelayTimerTest, FiresOnceAfterItsDelayWhenCancelled) {
    FiredC fired;
    OEPDelayTimerC timer(OEPDelayTimerC::KIND_RECONNECT, fired.Callback());
    const auto start = Clock::now();
    timer.Add(5, 300);
    ASSERT_EQ(fired.fired.Wait(5000), 3);
    // Longer than two more periods of 300 ms, so an entry that was still armed would show up as a
    // second key.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    ASSERT_EQ(fired.Keys(), std::vector<uint32_t>{5});
    EXPECT_GE(MsSince(start, fired.times[0]), 290);
}

TEST(OEPDelayTimerTest, CancelledEntryNeverFires) {
    FiredC fired;
    OEPDelayTimerC timer(OEPDelayTimerC::KIND_RECONNECT, fired.Callback());
    timer.Add(5, 300);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(timer.Cancel(5));
    // The first Cancel removed the entry, so the second finds none and returns false.
    EXPECT_FALSE(timer.Cancel(5));
    // Waits from about 100 to 700 ms, well past the 300 ms at which the entry was due.
    EXPECT_EQ(fired.fired.Wait(600), 2);
}

TEST(OEPDelayTimerTest, ShorterDelayFiresFirstAndAddRestarts) {
    FiredC fired;
    OEPDelayTimerC timer(OEPDelayTimerC::KIND_RECONNECT, fired.Callback());
    const auto start = Clock::now();
    timer.Add(3, 600);
    timer.Add(4, 150);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    timer.Add(3, 600);  // restarts key 3 from now: due at about 900 ms
    // Key 4 fires during the sleep, so the first wait can return at once and the second is for key
    // 3. The keys are read after Clear: a key is stored before its post, so one whose post was
    // just cleared is still seen.
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(fired.fired.Wait(5000), 3);
        fired.fired.Clear();
        if (fired.Keys().size() == 2) break;
    }
    ASSERT_EQ(fired.Keys(), (std::vector<uint32_t>{4, 3}));
    // 300 + 600 = 900 ms less some slack; without the restart key 3 would fire at about 600.
    EXPECT_GE(MsSince(start, fired.times[1]), 880);
}

TEST(OEPDelayTimerTest, UncancelledEntryFiresAgainAfterItsDelay) {
    FiredC fired;
    fired.cancel = false;
    OEPDelayTimerC timer(OEPDelayTimerC::KIND_RECONNECT, fired.Callback());
    timer.Add(7, 100);
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (fired.Keys().size() < 3 && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    timer.Cancel(7);
    ASSERT_GE(fired.Keys().size(), 3u);
    // From the first to the third firing are two periods of 100 ms, less 10 ms of slack.
    EXPECT_GE(MsSince(fired.times[0], fired.times[2]), 190);
}

// The call-back runs outside the timer's lock: it may wait for another thread
// that itself adds or cancels entries, without a deadlock.
TEST(OEPDelayTimerTest, CallbackMayWaitForAThreadThatUsesTheTimer) {
    std::mutex tableLock;  // stands for the link's channel-table lock
    EventClass done;
    OEPDelayTimerC timer(OEPDelayTimerC::KIND_HELD_REQUEST, [&](OEPDelayTimerC& fired, uint32_t key) {
        std::lock_guard<std::mutex> guard(tableLock);
        fired.Cancel(key);
        done.Post();
    });
    timer.Add(1, 50);
    // Meanwhile this thread holds the table lock most of the time and uses the timer under it.
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    // Were the call-back run under the timer's lock, it would hold that lock while waiting for
    // tableLock, and this thread would hold tableLock while Add waits for the timer: neither could
    // go on. The deadline ends the loop if the call-back does not get through.
    while (done.Wait(0) != 3 && Clock::now() < deadline) {
        {
            std::lock_guard<std::mutex> guard(tableLock);
            // Due far beyond the 5 s deadline, so key 2 is there just to exercise Add and Cancel.
            timer.Add(2, 100000);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            timer.Cancel(2);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(done.Wait(5000), 3);
}

TEST(BitSetTest, FindFirstClear) {
    BitSetC set(256);
    for (uint32_t bit = 0; bit < 256; ++bit) set.Set(bit);
    // A full set answers with its size, 256, which is no valid bit.
    EXPECT_EQ(set.FindFirstClear(0), 256u);
    set.Clear(17);
    EXPECT_EQ(set.FindFirstClear(0), 17u);
    // The search does not wrap round: bit 17 is clear but lies before the start.
    EXPECT_EQ(set.FindFirstClear(18), 256u);
    EXPECT_EQ(set.FindFirstClear(300), 300u);  // a start beyond the set comes back
    set.Set(300);                               // ignored
    EXPECT_FALSE(set.Test(300));
    EXPECT_TRUE(set.Test(255));
    EXPECT_FALSE(set.Test(17));
}

}  // namespace
