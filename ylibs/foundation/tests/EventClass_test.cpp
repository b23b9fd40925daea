#include "foundation/EventClass.h"

#include <gtest/gtest.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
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
    EXPECT_EQ(ev.Post(), 6);
    // Put a descriptor back under the number so the destructor closes its own.
    ASSERT_EQ(eventfd(0, EFD_CLOEXEC), fd);
}
