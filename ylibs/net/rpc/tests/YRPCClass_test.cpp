/*
 * Runs two real engines against each other over an in-memory pipe. Engine a places calls, engine b
 * runs them on a test handler whose method number selects the behaviour, and Collect drains the
 * caller's cursor into kinds, records and error codes for comparison. The fixture registers the
 * handler before it connects the engines, and derived fixtures change how the pipe cuts its data
 * or how many handler threads b has. Many tests also limit the elapsed time, so that a missed
 * wake-up or an unanswered configuration call fails them even if the results are right.
 */
#include "net/rpc/YRPCClass.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "RpcPipe.h"
#include "RpcTestSupport.h"
#include "foundation/YMsgUInt16Class.h"

namespace {

using namespace rpctest;
using namespace std::chrono_literals;

// Object 8 is used below for a second handler, and 9 for an object that nobody registers.
constexpr uint8_t kObject = 7;
const std::vector<unsigned> kFinOnly = {RES_Fin};

// Two engines joined by the in-memory pipe; engine b serves object 7.
class TwoEngines : public ::testing::Test {
protected:
    explicit TwoEngines(uint32_t piece = 4096, unsigned threadsB = 4) : pipe(piece), b(threadsB, 4096) {}

    // The handler is registered first, so no call can reach b while its object is still unknown.
    void SetUp() override {
        b.RegisterHandler(&handler);
        ASSERT_TRUE(a.Connect(&pipe.a));
        ASSERT_TRUE(b.Connect(&pipe.b));
    }

    // A call through the OAP client's entry; the cursor is the caller's.
    unsigned CallB(uint8_t method, YRPCCommandCursorC& cursor, uint8_t object = kObject) {
        // The value is encoded high byte first, so 0x4142 travels as the bytes of "AB", the record
        // kEcho is expected to return.
        YMsgUInt16Class parameter;
        parameter.Set(0x4142);
        return YRPCCall(&a, {object, method}, cursor, parameter);
    }

    TestHandler handler{kObject};  // outlives the engines
    // Members are destroyed in reverse order, b, a, pipe, handler, so the channels are still there
    // while the engines shut down.
    Pipe pipe;
    YRPCClass a{4, 4096};
    YRPCClass b;
};

TEST_F(TwoEngines, RecordsThenFinInOrderWithoutConfigurationWait) {
    // Taken before the first call, so any wait for the configuration exchange counts towards the
    // limit.
    const auto start = std::chrono::steady_clock::now();
    YRPCCommandCursorC cursor;
    ASSERT_EQ(CallB(kTwoRecords, cursor), ERROR_Ok);
    const Outcome outcome = Collect(cursor);
    EXPECT_EQ(outcome.kinds, (std::vector<unsigned>{RES_Record, RES_Record, RES_Fin}));
    EXPECT_EQ(outcome.records, (std::vector<std::string>{"r1", "r2"}));
    EXPECT_LT(Since(start), 4000ms) << "both ends exchanged their configurations at once";
}

// Each end answers the other's configuration call: calls go out at once both
// ways, and both ends use confirmations, as each asked for them.
TEST_F(TwoEngines, BothConfigurationCallsAreAnswered) {
    TestHandler onA(kObject);
    a.RegisterHandler(&onA);
    const auto start = std::chrono::steady_clock::now();
    YRPCCommandCursorC toB, toA;
    YMsgUInt16Class parameter;
    ASSERT_EQ(YRPCCall(&a, {kObject, kTwoRecords}, toB, parameter), ERROR_Ok);
    // Both calls are started before either is collected, so requests and answers cross on the
    // pipe.
    ASSERT_EQ(YRPCCall(&b, {kObject, kTwoRecords}, toA, parameter), ERROR_Ok);
    EXPECT_EQ(Collect(toB).records.size(), 2u);
    EXPECT_EQ(Collect(toA).records.size(), 2u);
    EXPECT_LT(Since(start), 4000ms);
    EXPECT_TRUE(a.UseConfirmations());
    EXPECT_TRUE(b.UseConfirmations());
    // onA is a local and dies before the fixture's engine a, which must not keep a pointer to it.
    a.UnregisterHandler(&onA);
}

TEST_F(TwoEngines, ParametersReachTheHandlerAndResultsComeBack) {
    YRPCCommandCursorC cursor;
    ASSERT_EQ(CallB(kEcho, cursor), ERROR_Ok);
    const Outcome outcome = Collect(cursor);
    EXPECT_EQ(outcome.records, (std::vector<std::string>{"AB"}));
}

TEST_F(TwoEngines, UnregisteredObjectGetsErrorOneThenFin) {
    YRPCCommandCursorC cursor;
    // The call itself succeeds, since the request does go out. The refusal comes back later
    // through the cursor, as an error item followed by FIN.
    ASSERT_EQ(CallB(kTwoRecords, cursor, 9), ERROR_Ok);
    const Outcome outcome = Collect(cursor);
    EXPECT_EQ(outcome.kinds, (std::vector<unsigned>{RES_Error, RES_Fin}));
    EXPECT_EQ(outcome.errorCodes, (std::vector<int>{TERROR_HandlerObjectNotFound}));
    EXPECT_EQ(handler.executed, 0);
}

TEST_F(TwoEngines, CancelEndsTheCallWithFin) {
    YRPCCommandCursorC cursor;
    ASSERT_EQ(CallB(kUntilCancelled, cursor), ERROR_Ok);
    // The wait also gives the request time to reach the handler, so the cancel meets a running
    // call and the handler counts it.
    EXPECT_EQ(cursor.FetchResult(100), nullptr) << "the call is running";
    cursor.Cancel();
    // Cancelling does not end the cursor by itself; the caller still has to take the FIN.
    EXPECT_EQ(Collect(cursor).kinds, kFinOnly);
    EXPECT_EQ(handler.cancelled, 1);
    cursor.Cancel();  // over: nothing happens
}

// The handler paces its results with the caller's confirmations.
TEST_F(TwoEngines, TakenResultsAreConfirmedToTheHandler) {
    YRPCCommandCursorC cursor;
    ASSERT_EQ(CallB(kPaced, cursor), ERROR_Ok);
    const Outcome outcome = Collect(cursor);
    EXPECT_EQ(outcome.records, (std::vector<std::string>{"p1", "p2"}));
    EXPECT_EQ(handler.confirmed, 1);
}

// Confirmations may leave in batches, but none is held back while the
// caller waits for more: the handler ends only once it has every one.
TEST_F(TwoEngines, EveryTakenRecordIsConfirmedBeforeTheCallerWaits) {
    const auto start = std::chrono::steady_clock::now();
    YRPCCommandCursorC cursor;
    ASSERT_EQ(CallB(kConfirmedRun, cursor), ERROR_Ok);
    const Outcome outcome = Collect(cursor);
    EXPECT_EQ(outcome.records.size(), static_cast<size_t>(kRunLength));
    EXPECT_EQ(outcome.kinds.back(), RES_Fin);
    EXPECT_EQ(handler.confirmed, kRunLength);
    // A confirmation held back too long would show as a stall here, not as a wrong count.
    EXPECT_LT(Since(start), 4000ms);
}

TEST_F(TwoEngines, ClosingTheChannelEndsWaitingCallsAndLaterCallsFail) {
    YRPCCommandCursorC first, second;
    ASSERT_EQ(CallB(kUntilCancelled, first), ERROR_Ok);
    ASSERT_EQ(CallB(kUntilCancelled, second), ERROR_Ok);
    // One call has a thread waiting in Collect when the channel closes, the other is collected
    // only afterwards. Both must end with FIN.
    std::thread fetcher([&first] { EXPECT_EQ(Collect(first).kinds, kFinOnly); });
    std::this_thread::sleep_for(20ms);
    pipe.Close();
    fetcher.join();
    EXPECT_EQ(Collect(second).kinds, kFinOnly);
    YRPCCommandCursorC late;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(CallB(kTwoRecords, late), ERROR_SessionLost);
    EXPECT_LT(Since(start), 1000ms);
    YRPCSignalQueueC signal;
    // A failed send still posts to the signal queue, so a sender that waits on it is not left
    // hanging.
    EXPECT_EQ(a.SendFinInd(1, signal), ERROR_SessionLost);
    EXPECT_EQ(signal.Count(), 1) << "the sender learns at once";
}

TEST_F(TwoEngines, RefusedPiecesGoOutAtTheNextConfirmation) {
    // Gets the configuration exchange done first, so that the refusal below meets an ordinary
    // call.
    YRPCCommandCursorC warmup;
    ASSERT_EQ(CallB(kTwoRecords, warmup), ERROR_Ok);
    Collect(warmup);
    pipe.transportA.SetRefuse(true);
    // Read after refusing has begun, so no piece accepted in between can raise the count.
    const uint64_t written = pipe.BytesFromA();
    YRPCCommandCursorC cursor;
    // A refused piece is not an error to the caller: the call reports success, and the release
    // further down sends it without a second call.
    ASSERT_EQ(CallB(kTwoRecords, cursor), ERROR_Ok);
    EXPECT_EQ(cursor.FetchResult(100), nullptr);
    EXPECT_EQ(pipe.BytesFromA(), written);
    pipe.transportA.Release(&pipe.a);
    EXPECT_EQ(Collect(cursor).records, (std::vector<std::string>{"r1", "r2"}));
}

TEST_F(TwoEngines, SendOversizedRecordIsRefused) {
    // One byte over the limit, as is the error text below; the next test covers a record of
    // exactly the limit.
    std::vector<uint8_t> big(YRPCClass::kMaxRecord + 1, 'x');
    EXPECT_EQ(b.SendCallResp(1, big.data(), static_cast<unsigned>(big.size()), DefaultSignalQueue), ERROR_SendError);
    EXPECT_EQ(b.SendErrorResp(1, 1, std::string(YRPCClass::kMaxErrorText + 1, 'e').c_str(), DefaultSignalQueue),
              ERROR_SendError);
}

// A record of the largest size still fits a frame and crosses whole.
TEST_F(TwoEngines, LargestRecordCrossesWhole) {
    class Big : public TestHandler {
    public:
        using TestHandler::TestHandler;
        bool Execute(uint8_t tid, uint8_t, const BinaryBufferC&) override {
            std::vector<uint8_t> record(YRPCClass::kMaxRecord, 'y');
            sent = GetEngine()->SendCallResp(tid, record.data(), static_cast<unsigned>(record.size()),
                                             DefaultSignalQueue);
            return true;
        }
        // Atomic because Execute runs on an engine thread while the test reads it. The start value
        // 99 shows a handler that never ran, as it differs from ERROR_Ok.
        std::atomic<unsigned> sent{99};
    } big(8);
    b.RegisterHandler(&big);
    YRPCCommandCursorC cursor;
    ASSERT_EQ(CallB(0, cursor, 8), ERROR_Ok);
    const Outcome outcome = Collect(cursor);
    EXPECT_EQ(big.sent, ERROR_Ok);
    ASSERT_EQ(outcome.records.size(), 1u);
    EXPECT_EQ(outcome.records[0], std::string(YRPCClass::kMaxRecord, 'y'));
    b.UnregisterHandler(&big);
}

TEST_F(TwoEngines, OversizedParametersAreRefusedWithoutTakingAnId) {
    // Only WideSize matters: it claims one byte more than allowed without holding any data. Encode
    // writes nothing, because the size alone has to stop the call.
    struct Huge : YMsgClass {
        bool Decode(const void*, int) override { return false; }
        uint64_t WideSize() const override { return YRPCClass::kMaxParameters + 1; }
        int Type() const override { return 6; }
        bool Encode(unsigned char*) const override { return true; }
    } huge;
    YRPCCommandCursorC cursor;
    EXPECT_EQ(YRPCCall(&a, {kObject, kEcho}, cursor, huge), ERROR_SendError);
    // Id 0 means the cursor has no transaction. Ids are single bytes, so refused calls that kept
    // theirs would soon use them up.
    EXPECT_EQ(cursor.GetTransactionId(), 0);
}

// ---- frames delivered one byte at a time ----

class OneByteAtATime : public TwoEngines {
protected:
    // With pieces of one byte, each field longer than a byte arrives split.
    OneByteAtATime() : TwoEngines(1) {}
};

TEST_F(OneByteAtATime, CallsWorkTheSame) {
    for (uint8_t method : {kTwoRecords, kEcho}) {
        YRPCCommandCursorC cursor;
        ASSERT_EQ(CallB(method, cursor), ERROR_Ok);
        const Outcome outcome = Collect(cursor);
        EXPECT_EQ(outcome.kinds.back(), static_cast<unsigned>(RES_Fin));
        EXPECT_EQ(outcome.records.size(), method == kEcho ? 1u : 2u);
    }
    YRPCCommandCursorC refused;
    ASSERT_EQ(CallB(kTwoRecords, refused, 9), ERROR_Ok);
    EXPECT_EQ(Collect(refused).errorCodes, (std::vector<int>{TERROR_HandlerObjectNotFound}));
}

// ---- unregistering a handler ----

class OneHandlerThread : public TwoEngines {
protected:
    // With a single thread, one kUntilCancelled call blocks b and later calls have to queue.
    OneHandlerThread() : TwoEngines(4096, 1) {}
};

// Its queued calls are dropped, the running one is cancelled, and the calls of
// other handlers stay in their order.
TEST_F(OneHandlerThread, UnregisterDropsOnlyThatHandlersQueuedCalls) {
    TestHandler other(8);
    b.RegisterHandler(&other);
    YRPCCommandCursorC running, queued1, queued2, others;
    ASSERT_EQ(CallB(kUntilCancelled, running), ERROR_Ok);
    while (handler.executed == 0) std::this_thread::sleep_for(1ms);
    // The call for object 8 is placed between two for object 7, so the removal has to take entries
    // from both sides of one that stays.
    ASSERT_EQ(CallB(kTwoRecords, queued1), ERROR_Ok);
    ASSERT_EQ(CallB(kEcho, others, 8), ERROR_Ok);
    ASSERT_EQ(CallB(kTwoRecords, queued2), ERROR_Ok);
    std::this_thread::sleep_for(50ms);  // all three are queued behind the running one

    b.UnregisterHandler(&handler);
    // Checked without a wait: the running call must have been cancelled by the time
    // UnregisterHandler returns.
    EXPECT_EQ(handler.cancelled, 1);
    EXPECT_EQ(Collect(running).kinds, kFinOnly);
    EXPECT_EQ(Collect(others).records, (std::vector<std::string>{"AB"}));
    EXPECT_EQ(queued1.FetchResult(100), nullptr) << "a dropped call gets no FIN from this end";
    // No further wait is needed, since the 100 ms above covered this call too.
    EXPECT_EQ(queued2.FetchResult(0), nullptr);
    EXPECT_EQ(handler.executed, 1);
    b.UnregisterHandler(&other);
}

// ---- shutdown ----

TEST_F(TwoEngines, ShutdownUnderLoadIsQuick) {
    std::vector<YRPCCommandCursorC> cursors(60);
    // Every third call, 20 of the 60, runs until it is cancelled. Calls 0, 3, 6 and 9 are enough
    // to occupy b's four handler threads, so the shutdown finds running and queued calls together.
    for (size_t i = 0; i < cursors.size(); ++i)
        ASSERT_EQ(CallB(i % 3 == 0 ? kUntilCancelled : kTwoRecords, cursors[i]), ERROR_Ok);
    const auto start = std::chrono::steady_clock::now();
    a.Shutdown(true);
    b.Shutdown(true);
    EXPECT_LT(Since(start), 1000ms);
    for (auto& cursor : cursors) {
        const Outcome outcome = Collect(cursor, 1000);
        ASSERT_FALSE(outcome.kinds.empty());
        // A call may have delivered records before the shutdown, so only its last item is fixed:
        // FIN, even if no handler ever ran it.
        EXPECT_EQ(outcome.kinds.back(), static_cast<unsigned>(RES_Fin));
    }
}

TEST(YRPCClass, DestroyingAConnectedEngineIsQuick) {
    Pipe pipe;
    const auto start = std::chrono::steady_clock::now();
    {
        // The inner scope puts the destructor inside the measured time. No engine is connected to
        // the other end, so nothing can answer this one.
        YRPCClass engine(4, 4096);
        ASSERT_TRUE(engine.Connect(&pipe.a));
        std::this_thread::sleep_for(20ms);  // its configuration call waits for an answer
    }
    EXPECT_LT(Since(start), 1000ms);
}

TEST(YRPCClass, CallsBeforeConnectFailAndFreeTheirId) {
    YRPCClass engine(1, 4096);
    YRPCCommandCursorC cursor;
    YMsgUInt16Class parameter;
    EXPECT_EQ(engine.NoConfigCall(DefaultSignalQueue, {1, 1}, cursor, &parameter), ERROR_SessionLost);
    EXPECT_EQ(cursor.GetTransactionId(), 0);
    // Neither an error nor a FIN is queued for a call that never started, so the return value is
    // the caller's only report.
    EXPECT_EQ(cursor.FetchResult(0), nullptr);
}

}  // namespace
