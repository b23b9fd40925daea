/*
 * Checks that the queue's own event tells the truth about its contents: Wait(0) gives 3 while
 * announced elements are held and 2 once the last is taken. The first tests drive one queue from a
 * single thread through Put, PutUnannounced, Announce, Get, Take and Clear, checking order, count
 * and event after the steps. The last one puts the queue in a wait set beside a timer and a stop
 * event, with a second thread producing, so elements and wake-ups have to agree across threads.
 */
#include "foundation/EventQueueC.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "foundation/MultBasicSemClass.h"
#include "foundation/WaitableTimerClass.h"

namespace {

// Four members wide, so ClearDropsAll runs the queue on elements larger than the int and char used
// elsewhere.
struct Record {
    void* a;
    uintptr_t b, c, d;
};

}  // namespace

TEST(EventQueueC, GetOnEmptyQueueClearsEvent) {
    EventQueueC<int> q;
    q.Post();  // a stray set event is cleared by the failing Get
    int out = -1;
    EXPECT_FALSE(q.Get(out));
    EXPECT_EQ(out, -1);
    EXPECT_EQ(q.Wait(0), 2);
}

TEST(EventQueueC, FifoAndEventFollowsCount) {
    EventQueueC<char> q;
    for (char c : {'a', 'b', 'c'}) ASSERT_TRUE(q.Put(c));
    struct Step { char value; int eventAfter; };
    // The event stays set after 'a' and 'b' because elements remain, and clears with the Get that
    // takes 'c'.
    const Step steps[] = {{'a', 3}, {'b', 3}, {'c', 2}};
    for (const auto& s : steps) {
        char out = 0;
        ASSERT_TRUE(q.Get(out));
        EXPECT_EQ(out, s.value);
        EXPECT_EQ(q.Wait(0), s.eventAfter) << s.value;
    }
    EXPECT_EQ(q.Count(), 0);
}

TEST(EventQueueC, UnannouncedElementsSignalOnlyWhenAnnounced) {
    EventQueueC<int> q;
    // The second argument is how many copies to append; the result is the number of elements then
    // held.
    EXPECT_EQ(q.PutUnannounced(1, 1), 1) << "the count held";
    EXPECT_EQ(q.PutUnannounced(2, 1), 2);
    EXPECT_EQ(q.Wait(0), 2);
    EXPECT_EQ(q.Count(), 2);
    q.Announce();
    EXPECT_EQ(q.Wait(0), 3);
    int out = 0;
    ASSERT_TRUE(q.Get(out));
    EXPECT_EQ(out, 1);
    ASSERT_TRUE(q.Get(out));
    EXPECT_EQ(out, 2);
    EXPECT_EQ(q.Wait(0), 2);
    q.Announce();  // nothing held: stays clear
    EXPECT_EQ(q.Wait(0), 2);
    EXPECT_EQ(q.PutUnannounced(3, 1), 1);
    ASSERT_TRUE(q.Put(4));  // a plain Put signals for both
    EXPECT_EQ(q.Wait(0), 3);
}

TEST(EventQueueC, CopiesAndTakesGoInBatchesInOrder) {
    EventQueueC<int> q;
    EXPECT_EQ(q.PutUnannounced(7, 3), 3);
    EXPECT_EQ(q.PutUnannounced(8, 2), 5);
    EXPECT_EQ(q.Wait(0), 2) << "copies are not announced";
    EXPECT_EQ(q.HighWaterMark(), 5);
    q.Announce();
    int out[4] = {};
    // Held are 7, 7, 7, 8, 8: a full take of four leaves one 8, so the next take returns 1, short
    // of the four asked for.
    ASSERT_EQ(q.Take(out, 4), 4);
    EXPECT_EQ((std::vector<int>(out, out + 4)), (std::vector<int>{7, 7, 7, 8}));
    EXPECT_EQ(q.Wait(0), 3) << "one element is left";
    ASSERT_EQ(q.Take(out, 4), 1);
    EXPECT_EQ(out[0], 8);
    EXPECT_EQ(q.Wait(0), 2);
    EXPECT_EQ(q.Take(out, 4), 0);
    // Nodes given back are used again; the queue stays in order across reuse.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 100; ++i) ASSERT_TRUE(q.Put(i));
        for (int i = 0; i < 100; ++i) {
            int value = -1;
            ASSERT_TRUE(q.Get(value));
            ASSERT_EQ(value, i);
        }
    }
}

TEST(EventQueueC, HighWaterMarkStays) {
    EventQueueC<int> q;
    int out;
    for (int i = 0; i < 5; ++i) q.Put(i);
    for (int i = 0; i < 5; ++i) q.Get(out);
    EXPECT_EQ(q.HighWaterMark(), 5);
    q.Put(1);
    q.Put(2);
    EXPECT_EQ(q.HighWaterMark(), 5);
    EXPECT_EQ(q.Count(), 2);
}

TEST(EventQueueC, ClearDropsAll) {
    EventQueueC<Record> q;
    for (uintptr_t i = 0; i < 3; ++i) q.Put(Record{nullptr, i, i, i});
    q.Clear();
    EXPECT_EQ(q.Count(), 0);
    EXPECT_EQ(q.Wait(0), 2);
    Record r{};
    EXPECT_FALSE(q.Get(r));
}

TEST(EventQueueC, ProducerToWaitingConsumerWithTimerAndStop) {
    constexpr int kItems = 10000;
    constexpr uintptr_t kQueue = 1, kTimer = 2, kStop = 3;
    EventQueueC<int> q(kQueue);
    WaitableTimerClass timer(kTimer);
    EventClass stop(kStop);
    MultBasicSemClass set;
    for (BasicSemClass* member : std::initializer_list<BasicSemClass*>{&q, &timer, &stop}) ASSERT_EQ(set.Add(member), 0);
    ASSERT_EQ(timer.Start(5), 0);

    std::thread producer([&] {
        for (int i = 0; i < kItems; ++i) ASSERT_TRUE(q.Put(i));
        stop.Post();
    });

    std::vector<int> received;
    bool stopSeen = false;
    int ticks = 0;
    // Both conditions are needed: the stop event may be reported while elements are still queued,
    // and leaving then would lose them.
    while (!stopSeen || q.Count() > 0) {
        ASSERT_EQ(set.Wait(10000), 3);
        switch (set.GetSignaled()) {
        case kQueue: {
            int value;
            // One element for each wake-up is enough, since the event stays set while more are
            // held and the next Wait ends at once.
            if (q.Get(value)) received.push_back(value);  // one per wake-up
            break;
        }
        case kTimer:
            ++ticks;
            timer.Start(5);
            break;
        case kStop:
            stopSeen = true;
            // The event stays set until cleared, so without this the set could go on reporting it.
            stop.Clear();
            break;
        default:
            FAIL() << "unexpected key";
        }
    }
    producer.join();
    ASSERT_EQ(received.size(), static_cast<size_t>(kItems));
    for (int i = 0; i < kItems; ++i) ASSERT_EQ(received[i], i);
    EXPECT_TRUE(stopSeen);
    EXPECT_GE(q.HighWaterMark(), 1);
    EXPECT_EQ(q.Wait(0), 2);
}
