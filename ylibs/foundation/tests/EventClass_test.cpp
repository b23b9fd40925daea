#include "foundation/EventClass.h"

#include <gtest/gtest.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <thread>

TEST(EventClass, ManualResetStates) {
    EventClass ev;
    EXPECT_EQ(ev.Wait(0), 2);
    EXPECT_EQ(ev.Post(), 0);
    EXPECT_EQ(ev.Wait(0), 3);
    EXPECT_EQ(ev.Wait(0), 3);  // a wait does not reset it
    EXPECT_EQ(ev.Post(), 0);
    EXPECT_EQ(ev.Clear(), 0);  // one Clear after two Posts
    EXPECT_EQ(ev.Wait(0), 2);
    EXPECT_EQ(ev.Clear(), 0);  // clearing a clear event is fine
}

TEST(EventClass, Keys) {
    EventClass own;
    EventClass given(42);
    EXPECT_EQ(own.GetKey(), reinterpret_cast<uintptr_t>(&own));
    EXPECT_EQ(given.GetKey(), 42u);
    EXPECT_GE(own.GetHandle(), 0);
    EXPECT_NE(own.GetHandle(), given.GetHandle());
}

TEST(EventClass, PostFromAnotherThreadWakesWait) {
    EventClass ev;
    auto start = std::chrono::steady_clock::now();
    std::thread poster([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ev.Post();
    });
    EXPECT_EQ(ev.Wait(10000), 3);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
    poster.join();
}

TEST(EventClass, FailedWaitIsNotSignalled) {
    EventClass ev;
    const int fd = ev.GetHandle();
    ev.Post();
    close(fd);
    EXPECT_EQ(ev.Wait(0), 6);
    EXPECT_EQ(ev.Post(), 0);  // already set: no kernel call
    EXPECT_EQ(ev.Clear(), 6);
    // The waiting thread's own post writes nothing; another thread's writes and fails.
    EXPECT_EQ(ev.Post(), 0);
    ev.Clear();
    std::thread([&ev] { EXPECT_EQ(ev.Post(), 6); }).join();
    // Put a descriptor back under the number so the destructor closes its own.
    ASSERT_EQ(eventfd(0, EFD_CLOEXEC), fd);
}

namespace {

bool Readable(int fd) {
    uint64_t value = 0;
    // A non-blocking read drains what a poll would see; put it back.
    if (read(fd, &value, sizeof value) != sizeof value) return false;
    EXPECT_EQ(write(fd, &value, sizeof value), static_cast<ssize_t>(sizeof value));
    return true;
}

}  // namespace

// The descriptor is made when asked for and starts in the event's state.
TEST(EventClass, DescriptorMadeLaterShowsTheState) {
    EventClass set;
    set.Post();
    EXPECT_TRUE(set.IsSet());
    EXPECT_TRUE(Readable(set.GetHandle()));
    EXPECT_EQ(set.Clear(), 0);
    EXPECT_FALSE(Readable(set.GetHandle()));
    EventClass clear;
    EXPECT_FALSE(Readable(clear.GetHandle()));
    clear.Post();
    EXPECT_TRUE(Readable(clear.GetHandle()));
}

// Posts and clears racing on two threads: once both stop, a wait ends at once
// exactly when the event is set, and a Clear leaves nothing readable.
TEST(EventClass, RacingPostsAndClearsLeaveWaitAndStateAlike) {
    for (int round = 0; round < 20; ++round) {
        EventClass ev;
        const int fd = ev.GetHandle();
        std::thread poster([&] {
            for (int i = 0; i < 2000; ++i) ev.Post();
        });
        for (int i = 0; i < 2000; ++i) ev.Clear();
        poster.join();
        EXPECT_EQ(ev.Wait(0) == 3, ev.IsSet()) << "round " << round;
        ev.Clear();
        EXPECT_EQ(ev.Wait(0), 2) << "round " << round;
        EXPECT_FALSE(Readable(fd)) << "round " << round;
    }
}

// The waiter may destroy the event as soon as its wait ends: the poster
// touches nothing of it after the write that woke the waiter.
TEST(EventClass, WaiterMayDestroyTheEventAtOnce) {
    for (int round = 0; round < 200; ++round) {
        auto ev = std::make_unique<EventClass>();
        EventClass* raw = ev.get();
        std::thread poster([raw] { raw->Post(); });
        EXPECT_EQ(ev->Wait(10000), 3);
        ev.reset();
        poster.join();
    }
}

// A thread that sets the event it waits on writes nothing; its next wait
// still ends at once, and another thread's post still wakes it.
TEST(EventClass, OwnPostIsSeenWithoutTheDescriptor) {
    EventClass ev;
    const int fd = ev.GetHandle();
    EXPECT_EQ(ev.Wait(0), 2);
    ev.Post();
    EXPECT_FALSE(Readable(fd));
    EXPECT_EQ(ev.Wait(0), 3);
    ev.Clear();
    EXPECT_EQ(ev.Wait(0), 2);
    std::thread poster([&ev] { ev.Post(); });
    EXPECT_EQ(ev.Wait(10000), 3);
    poster.join();
    EXPECT_TRUE(Readable(fd));
}
