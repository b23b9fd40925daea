#include "net/rpc/YRPCCommandCursorC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "foundation/EventClass.h"
#include "foundation/YMsgUInt16Class.h"
#include "net/rpc/YRPCConfirmRequestQueueC.h"
#include "net/rpc/YRPCResultItemC.h"

namespace {

TEST(YRPCCommandCursorC, FetchOnEmptyCursorReturnsNullAtOnce) {
    YRPCCommandCursorC cursor;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(cursor.FetchResult(0), nullptr);
    EXPECT_EQ(cursor.FetchResult(50), nullptr);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(cursor.GetTransactionId(), 0);
}

TEST(YRPCCommandCursorC, ItemsComeInOrderWithTheirContents) {
    YRPCCommandCursorC cursor;
    const uint8_t record[] = {0x12, 0x34};
    ASSERT_TRUE(cursor.AddRecord(record, 2));
    ASSERT_TRUE(cursor.AddError(-3, "bad"));
    ASSERT_TRUE(cursor.AddFin());

    YRPCResultItemC* item = cursor.FetchResult(0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetKind(), RES_Record);
    YMsgUInt16Class value;
    EXPECT_TRUE(item->DecodeInto(value));
    EXPECT_EQ(value.Get(), 0x1234);
    cursor.FreeItem(item);

    item = cursor.FetchResult(0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetKind(), RES_Error);
    EXPECT_EQ(item->GetErrorCode(), -3);
    EXPECT_STREQ(item->GetErrorText().CStr(), "bad");
    EXPECT_FALSE(item->DecodeInto(value)) << "only a record decodes";
    cursor.FreeItem(item);

    item = cursor.FetchResult(0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetKind(), RES_Fin);
    cursor.FreeItem(item);
    cursor.FreeItem(nullptr);
}

// Copies share one state: items added through one are fetched through another,
// and the state outlives whichever copy goes first.
TEST(YRPCCommandCursorC, CopiesShareOneState) {
    auto* engineSide = new YRPCCommandCursorC;
    YRPCCommandCursorC caller = *engineSide;
    {
        YRPCCommandCursorC third;
        third = caller;
        third.AddFin();
    }
    std::thread filler([engineSide] {
        engineSide->AddRecord("x", 1);
        delete engineSide;
    });
    filler.join();
    YRPCResultItemC* first = caller.FetchResult(0);
    YRPCResultItemC* second = caller.FetchResult(0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->GetKind(), RES_Fin);
    EXPECT_EQ(second->GetKind(), RES_Record);
    caller.FreeItem(first);
    caller.FreeItem(second);
}

// Every item taken asks the engine to confirm it, under the id the call had,
// also after the engine has let go of the call.
TEST(YRPCCommandCursorC, TakenItemsRequestConfirmationUnderTheSavedId) {
    auto requests = std::make_shared<YRPCConfirmRequestQueueC>();
    YRPCCommandCursorC cursor;
    cursor.Init(nullptr, 42, requests);
    EXPECT_EQ(cursor.GetTransactionId(), 42);
    cursor.AddRecord("a", 1);
    cursor.AddFin();
    cursor.Detach();
    EXPECT_EQ(cursor.GetTransactionId(), 0);
    for (int i = 0; i < 2; ++i) cursor.FreeItem(cursor.FetchResult(0));
    uint8_t id = 0;
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(requests->Get(id));
        EXPECT_EQ(id, 42);
    }
    EXPECT_FALSE(requests->Get(id));
    cursor.Cancel();  // detached: nothing to do, and no engine to reach
}

// Confirmations of records may be held back in batches, but all of them
// reach the engine, signalled, before the caller waits for more.
TEST(YRPCCommandCursorC, EveryTakenRecordIsConfirmedBeforeTheCallerWaits) {
    auto requests = std::make_shared<YRPCConfirmRequestQueueC>();
    YRPCCommandCursorC cursor;
    cursor.Init(nullptr, 7, requests);
    const int kRecords = 150;
    for (int i = 0; i < kRecords; ++i) cursor.QueueRecord("r", 1);
    cursor.Announce();
    for (int i = 0; i < kRecords; ++i) {
        YRPCResultItemC* item = cursor.FetchResult(0);
        ASSERT_NE(item, nullptr) << i;
        ASSERT_EQ(item->GetKind(), RES_Record);
        cursor.FreeItem(item);
    }
    EXPECT_EQ(cursor.FetchResult(0), nullptr);
    EXPECT_EQ(requests->Wait(0), 3) << "the engine is woken for them";
    uint8_t ids[2 * kRecords] = {};
    ASSERT_EQ(requests->Take(ids, 2 * kRecords), kRecords);
    EXPECT_TRUE(std::all_of(ids, ids + kRecords, [](uint8_t id) { return id == 7; }));
}

TEST(YRPCCommandCursorC, StopEndsTheWait) {
    YRPCCommandCursorC cursor;
    EventClass stop;
    std::thread stopper([&stop] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        stop.Post();
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(cursor.FetchResult(60000, &stop), nullptr);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    stopper.join();
    cursor.AddFin();
    YRPCResultItemC* item = cursor.FetchResult(0, &stop);
    EXPECT_NE(item, nullptr) << "an item that is there is still taken";
    cursor.FreeItem(item);
}

TEST(YRPCCommandCursorC, QueuedRecordsWakeAWaitingFetchOnAnnounceOrWhenMany) {
    struct Case {
        const char* what;
        int records;
        bool announce;
    };
    const Case cases[] = {{"announced", 1, true}, {"a full batch", 64, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        YRPCCommandCursorC cursor;
        YRPCResultItemC* item = nullptr;
        EventClass waiting;
        std::thread caller([&] {
            waiting.Post();
            item = cursor.FetchResult(10000);
        });
        ASSERT_EQ(waiting.Wait(10000), 3);
        for (int i = 0; i < c.records; ++i) ASSERT_TRUE(cursor.QueueRecord("x", 1));
        if (c.announce) cursor.Announce();
        caller.join();
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetKind(), RES_Record);
        cursor.FreeItem(item);
    }
}

// Call states are kept for reuse once no cursor holds them: whatever a call
// left behind (items, queued records, held confirmations, its engine id) is
// gone for the next cursor, and the held confirmations reach their engine.
TEST(YRPCCommandCursorC, ANewCursorKeepsNothingOfTheCallsBefore) {
    auto requests = std::make_shared<YRPCConfirmRequestQueueC>();
    for (int call = 0; call < 3; ++call) {
        SCOPED_TRACE(call);
        YRPCCommandCursorC cursor;
        EXPECT_EQ(cursor.GetTransactionId(), 0);
        EXPECT_EQ(cursor.FetchResult(0), nullptr);
        EXPECT_EQ(requests->Count(), 0) << "a fresh state confirms nothing";
        cursor.Init(nullptr, static_cast<uint8_t>(20 + call), requests);
        ASSERT_TRUE(cursor.AddRecord("a", 1));
        ASSERT_TRUE(cursor.AddRecord("b", 1));
        ASSERT_TRUE(cursor.QueueRecord("c", 1));
        ASSERT_TRUE(cursor.AddFin());
        cursor.FreeItem(cursor.FetchResult(0));  // one record taken, its confirmation held
        {
            YRPCCommandCursorC copy = cursor;  // a copy going keeps the state
        }
        EXPECT_EQ(cursor.GetTransactionId(), 20 + call);
        EXPECT_EQ(requests->Count(), 0);
        cursor = YRPCCommandCursorC();
        EXPECT_EQ(requests->Wait(0), 3) << "the held confirmation is handed over";
        uint8_t ids[4] = {};
        ASSERT_EQ(requests->Take(ids, 4), 1);
        EXPECT_EQ(ids[0], 20 + call);
        EXPECT_EQ(cursor.GetTransactionId(), 0);
        EXPECT_EQ(cursor.FetchResult(0), nullptr);
    }
}

// A long-lived server keeps the states of calls that overlapped: whether a
// later call of a kept state waits must not change what it holds open.
TEST(YRPCCommandCursorC, AWaitOnAKeptStateOpensNoDescriptor) {
    constexpr int kAtOnce = 16;
    EventClass stop;
    ASSERT_GE(stop.GetHandle(), 0);
    auto openDescriptors = [] { return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}); };
    { std::vector<YRPCCommandCursorC> kept(kAtOnce); }
    const auto before = openDescriptors();
    {
        std::vector<YRPCCommandCursorC> waiting(kAtOnce);
        for (YRPCCommandCursorC& cursor : waiting) EXPECT_EQ(cursor.FetchResult(0, &stop), nullptr);
    }
    EXPECT_EQ(openDescriptors(), before);
}

}  // namespace
