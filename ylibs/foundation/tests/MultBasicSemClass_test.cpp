/*
 * Exercises a set of waitables, each known by a key, on which one thread waits at once. Add and
 * Remove take the object and Delete the key; Wait blocks until a member is signalled or the time
 * is up, and GetSignaled then gives the key of the member that ended it. In these cases Wait gives
 * 1 for an empty set, 2 for a time-out, 3 for a signalled member and 6 for a member without a
 * descriptor, while Remove and Delete give 0, or 4 when there is nothing to take out. Members and
 * sets know of each other, so either may be destroyed first.
 */
#include "foundation/MultBasicSemClass.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "foundation/EventClass.h"
#include "foundation/EventQueueC.h"
#include "foundation/Trace.h"
#include "foundation/WaitableTimerClass.h"

namespace {

using Clock = std::chrono::steady_clock;

// A waitable that is not an event: the read end of a pipe.
class PipeWaitable : public BasicSemClass {
public:
    explicit PipeWaitable(uintptr_t key) : BasicSemClass(key) {
        // After a failed pipe both descriptors are -1, so the destructor cannot close a descriptor
        // that belongs to something else.
        if (pipe(fds_) != 0) fds_[0] = fds_[1] = -1;
    }
    ~PipeWaitable() override {
        LeaveAllSets();  // before the descriptors go
        close(fds_[0]);
        close(fds_[1]);
    }
    int GetHandle() const override { return fds_[0]; }
    void Signal() { ASSERT_EQ(write(fds_[1], "x", 1), 1); }

private:
    int fds_[2];
};

// A waitable without a descriptor.
class NoHandle : public BasicSemClass {
public:
    explicit NoHandle(uintptr_t key) : BasicSemClass(key) {}
};

// Counts user and system time of the calling thread alone, so it has to be called on the thread
// that waits. For example, 1 s and 500000 us give 1500 ms.
double ThreadCpuMs() {
    rusage use{};
    getrusage(RUSAGE_THREAD, &use);
    return (use.ru_utime.tv_sec + use.ru_stime.tv_sec) * 1000.0 + (use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1000.0;
}

}  // namespace

TEST(MultBasicSemClass, EmptySetReturnsAtOnce) {
    MultBasicSemClass set;
    // Nothing could ever end a wait on no members, so even INFINITE has to return.
    EXPECT_EQ(set.Wait(INFINITE), 1);
    EXPECT_EQ(set.GetSignaled(), 0u);
    EXPECT_EQ(set.Delete(3), 4);
}

TEST(MultBasicSemClass, SignalledMembersAreReportedInRotation) {
    EventClass a(1), b(2), c(3);
    MultBasicSemClass set;
    for (EventClass* ev : {&a, &b, &c}) {
        ASSERT_EQ(set.Add(ev), 0);
        ev->Post();
    }
    std::set<uintptr_t> seen;
    for (int i = 0; i < 3; ++i) {
        // The events are not cleared, so all three are ready at each wait. Three different keys in
        // three waits show that a ready member does not keep the others from being reported; where
        // the rotation starts is left open.
        ASSERT_EQ(set.Wait(0), 3);
        seen.insert(set.GetSignaled());
    }
    EXPECT_EQ(seen, (std::set<uintptr_t>{1, 2, 3}));
}

TEST(MultBasicSemClass, TimeOutGivesTwoAndNoKey) {
    EventClass ev(9);
    MultBasicSemClass set;
    set.Add(&ev);
    ev.Post();
    ASSERT_EQ(set.Wait(0), 3);
    EXPECT_EQ(set.GetSignaled(), 9u);
    // An event stays set after a wait has reported it; without this the next wait would give 3 at
    // once.
    ev.Clear();
    const auto start = Clock::now();
    EXPECT_EQ(set.Wait(80), 2);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(80));
    // The key 9 from the earlier wait must not outlast the time-out.
    EXPECT_EQ(set.GetSignaled(), 0u);
}

TEST(MultBasicSemClass, KeyThatLeftIsNotReported) {
    EventClass ev(9);
    MultBasicSemClass set;
    set.Add(&ev);
    ev.Post();
    ASSERT_EQ(set.Wait(0), 3);
    EXPECT_EQ(set.Remove(&ev), 0);
    // Removing the member also withdraws its key, although the last wait did report it.
    EXPECT_EQ(set.GetSignaled(), 0u);
    EXPECT_EQ(set.Remove(&ev), 4);
    EXPECT_EQ(set.Remove(nullptr), 4);
    EXPECT_EQ(set.Add(nullptr), 1);
}

TEST(MultBasicSemClass, PostFromAnotherThreadWakesSet) {
    EventClass idle(1), woken(2);
    MultBasicSemClass set;
    set.Add(&idle);
    set.Add(&woken);
    std::thread poster([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        woken.Post();
    });
    EXPECT_EQ(set.Wait(INFINITE), 3);
    EXPECT_EQ(set.GetSignaled(), 2u);
    poster.join();
}

TEST(MultBasicSemClass, OtherWaitablesAreMembersToo) {
    PipeWaitable pipeMember(5);
    EventClass ev(6);
    MultBasicSemClass set;
    set.Add(&pipeMember);
    set.Add(&ev);
    EXPECT_EQ(set.Wait(0), 2);
    pipeMember.Signal();
    ASSERT_EQ(set.Wait(0), 3);
    EXPECT_EQ(set.GetSignaled(), 5u);
}

TEST(MultBasicSemClass, MemberWithoutDescriptorFailsTheWait) {
    NoHandle none(1);
    EventClass ev(2);
    ev.Post();
    MultBasicSemClass set;
    set.Add(&none);
    set.Add(&ev);
    // The member without a descriptor fails the whole wait, even though ev is already set.
    EXPECT_EQ(set.Wait(0), 6);
    EXPECT_EQ(set.GetSignaled(), 0u);
}

TEST(MultBasicSemClass, SameKeyReplacesEarlierMember) {
    auto earlier = std::make_unique<EventClass>(7);
    EventClass later(7);
    MultBasicSemClass set;
    ASSERT_EQ(set.Add(earlier.get()), 0);
    ASSERT_EQ(set.Add(&later), 0);
    earlier->Post();
    EXPECT_EQ(set.Wait(0), 2);  // only the later object's descriptor is waited on
    later.Post();
    ASSERT_EQ(set.Wait(0), 3);
    EXPECT_EQ(set.GetSignaled(), 7u);
    // The earlier object no longer lists the set, so its end leaves the later member in.
    earlier.reset();
    // later was not cleared, so it still ends the wait.
    EXPECT_EQ(set.Wait(0), 3);
    EXPECT_EQ(set.Delete(7), 0);
    EXPECT_EQ(set.Delete(7), 4);
}

TEST(MultBasicSemClass, AddingTwiceKeepsOneMembership) {
    EventClass ev(4);
    MultBasicSemClass set;
    EXPECT_EQ(set.Add(&ev), 0);
    EXPECT_EQ(set.Add(&ev), 0);
    // The second Add succeeded but made no second entry, so one Remove is enough and the next
    // finds nothing.
    EXPECT_EQ(set.Remove(&ev), 0);
    EXPECT_EQ(set.Remove(&ev), 4);
}

TEST(MultBasicSemClass, DestroyedEventLeavesEverySet) {
    auto ev = std::make_unique<EventClass>(5);
    EventClass other(6);
    MultBasicSemClass first, second;
    for (MultBasicSemClass* set : {&first, &second}) {
        set->Add(ev.get());
        set->Add(&other);
    }
    // No Remove comes before this; the destructor alone has to take the event out of both sets, or
    // they would go on waiting on a member that is gone.
    ev.reset();
    for (MultBasicSemClass* set : {&first, &second}) {
        EXPECT_EQ(set->Delete(5), 4);
        EXPECT_EQ(set->Wait(0), 2);
        other.Post();
        EXPECT_EQ(set->Wait(0), 3);
        EXPECT_EQ(set->GetSignaled(), 6u);
        // other belongs to both sets. Left set, it would turn the time-out expected of the second
        // set into a 3.
        other.Clear();
    }
}

TEST(MultBasicSemClass, DestroyedSetLeavesItsMembers) {
    EventClass ev(5);
    WaitableTimerClass timer(6);
    {
        MultBasicSemClass gone;
        gone.Add(&ev);
        gone.Add(&timer);
    }
    MultBasicSemClass kept;
    kept.Add(&ev);
    ev.Post();
    EXPECT_EQ(kept.Wait(0), 3);
    // ev and timer end after this; under ASan a stale membership would show here.
}

TEST(MultBasicSemClass, IdleWaitCostsNoCpu) {
    EventClass ev(1);
    WaitableTimerClass timer(2);
    MultBasicSemClass set;
    set.Add(&ev);
    set.Add(&timer);
    const double cpuBefore = ThreadCpuMs();
    const auto start = Clock::now();
    // The wait is long enough for a polling loop to show: the limit of 50 ms is 2.5 % of the 2000
    // ms waited.
    EXPECT_EQ(set.Wait(2000), 2);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(2000));
    EXPECT_LT(ThreadCpuMs() - cpuBefore, 50.0);
}

TEST(MultBasicSemClass, SignalsDoNotShortenTheWait) {
    struct sigaction action {};
    // An empty handler keeps SIGUSR1 from ending the process. As sa_flags is zero, without
    // SA_RESTART, the signal can interrupt a blocking system call.
    action.sa_handler = [](int) {};
    sigemptyset(&action.sa_mask);
    struct sigaction previous {};
    ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);

    EventClass ev(1);
    MultBasicSemClass set;
    set.Add(&ev);
    std::atomic<bool> done{false};
    const pthread_t waiter = pthread_self();
    // About 15 signals fall into the 300 ms. A wait that gave up on an interruption would end
    // early, and one that began its full time again would not end while the signals keep coming.
    std::thread signaller([&] {
        while (!done) {
            pthread_kill(waiter, SIGUSR1);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    const auto start = Clock::now();
    EXPECT_EQ(set.Wait(300), 2);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(300));
    done = true;
    signaller.join();
    // The old action comes back only after the join, since a SIGUSR1 sent later could end the
    // process by default.
    sigaction(SIGUSR1, &previous, nullptr);
}

TEST(MultBasicSemClass, ChangesDuringWaitAreTraced) {
    std::vector<std::string> lines;
    std::mutex linesLock;
    // The set is used on two threads, so the writer may be called from both and guards lines with
    // a lock.
    SetTraceWriter([&](std::string_view line) {
        std::lock_guard<std::mutex> guard(linesLock);
        lines.emplace_back(line);
    });
    DebugStreamC::Enable(1);
    SetDebugLevelMask(0, TRACE_MASK_DEFAULT);

    EventClass wake(1), late(2);
    MultBasicSemClass set;
    set.Add(&wake);
    std::thread waiter([&] { EXPECT_EQ(set.Wait(10000), 3); });
    // Gives the waiter time to enter Wait, so that the Add and Remove below fall into it. The
    // 10000 ms are only an upper bound, as wake ends the wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    set.Add(&late);
    set.Remove(&late);
    wake.Post();
    waiter.join();

    DebugStreamC::Enable(0);
    // The writer refers to lines and linesLock, so it must be gone before they are.
    SetTraceWriter(nullptr);
    std::lock_guard<std::mutex> guard(linesLock);
    std::vector<std::string> expected{"MultBasicSemClass::Insert Error: Insert during Wait\n",
                                      "MultBasicSemClass::Delete Error: Delete during Wait\n"};
    std::vector<std::string> got;
    // Other classes may trace as well; only the lines naming this class are compared, in their
    // order.
    for (const auto& line : lines)
        if (line.find("MultBasicSemClass") != std::string::npos) got.push_back(line);
    EXPECT_EQ(got, expected);
}

// A member the waiting thread set itself ends the wait without its
// descriptor; a queue's signal left over after its element was taken does
// not end a wait.
TEST(MultBasicSemClass, OwnSignalsEndTheWaitAndLeftOverQueueSignalsDoNot) {
    MultBasicSemClass set;
    EventClass own(1);
    EventQueueC<int> queue(2);
    ASSERT_EQ(set.Add(&own), 0);
    ASSERT_EQ(set.Add(&queue), 0);
    EXPECT_EQ(set.Wait(0), 2);
    own.Post();
    ASSERT_EQ(set.Wait(0), 3);
    EXPECT_EQ(set.GetSignaled(), 1u);
    // Clearing own leaves the queue as the one member that can end the next wait.
    own.Clear();
    queue.Put(7);
    ASSERT_EQ(set.Wait(0), 3);
    EXPECT_EQ(set.GetSignaled(), 2u);
    int value = 0;
    EXPECT_TRUE(queue.Get(value));
    // Posted on another thread, so this is not a signal the waiting thread set itself.
    std::thread([&queue] { queue.EventClass::Post(); }).join();  // set, with nothing queued
    EXPECT_EQ(set.Wait(100), 2);
    // The wait has to clear the left-over signal too, not just pass over it.
    EXPECT_FALSE(queue.IsSet());
}
