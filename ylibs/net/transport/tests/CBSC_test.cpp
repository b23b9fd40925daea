/*
 * Runs the blocking calls of a CBSC against a fake transport and checks how events end them.
 * Answer arranges the event that follows a command, while Inject brings one in unprompted, so a
 * test can deliver an outcome in time, late or with no call pending. The remaining tests cover
 * calls that need no outcome event, and the helper's shutdown and its behaviour when waiting
 * fails. Trace lines show when an event that ends no call has been handled.
 */
#include "net/transport/CBSC.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "FakeTransport.h"
#include "TraceCapture.h"
#include "foundation/tests/Eventually.h"

namespace {

using nettest::TraceCapture;

using Clock = std::chrono::steady_clock;
constexpr uintptr_t kKey = 0x9100;

// A started fake transport and a CBSC over it.
struct Connector {
    FakeTransport transport{kKey};
    std::unique_ptr<CBSC> cbsc;
    Connector() {
        transport.Start();
        cbsc = std::make_unique<CBSC>(&transport, kKey);
        cbsc->SetWaitTimeout(10000);  // a fault fails the test instead of hanging it
    }
    // The CBSC was given a pointer to the transport, so it goes first.
    ~Connector() { cbsc.reset(); }
};

enum Call { kConnect, kListen, kDisconnect, kReject, kClose };

bool Invoke(CBSC& cbsc, Call call) {
    switch (call) {
    case kConnect: return cbsc.Connect("127.0.0.1,4000");
    case kListen: return cbsc.Listen();
    case kDisconnect: return cbsc.Disconnect();
    case kReject: return cbsc.Reject(1);
    case kClose: return cbsc.Close();
    }
    return false;
}

// Indexed by the enumerator, so the table must keep the order of Call: kReject is 3 and picks
// COMM_CMD_REJECT.
uint32_t CommandOf(Call call) {
    const uint32_t commands[] = {COMM_CMD_CONNECT, COMM_CMD_LISTEN, COMM_CMD_DISCONNECT, COMM_CMD_REJECT,
                                 COMM_CMD_CLOSE};
    return commands[call];
}

}  // namespace

TEST(CBSC, OutcomeOfEachCallByEvent) {
    struct Case {
        const char* name;
        bool connectedBefore;
        Call call;
        uint32_t event;
        bool result;
        bool connectedAfter;
    };
    // The result depends on the call as well as the event: COMM_DISCONECTED makes Close return
    // true but Disconnect false. COMM_CALL_IND ends a Listen and leaves the connected state as it
    // was.
    const Case cases[] = {
        {"connect accepted", false, kConnect, COMM_CONNECT, true, true},
        {"connect refused", false, kConnect, COMM_DISCONECTED, false, false},
        {"listen gets a call", false, kListen, COMM_CALL_IND, true, false},
        {"listen gets a call while connected", true, kListen, COMM_CALL_IND, true, true},
        {"close ends the connection", true, kClose, COMM_DISCONECTED, true, false},
        {"disconnect ends the connection", true, kDisconnect, COMM_DISCONECTED, false, false},
        {"reject ends in disconnect", false, kReject, COMM_DISCONECTED, false, false},
        {"listen ends in disconnect", false, kListen, COMM_DISCONECTED, false, false},
        {"close answered by connect", false, kClose, COMM_CONNECT, true, true},
    };
    for (const auto& c : cases) {
        Connector connector;
        if (c.connectedBefore) {
            // Arranged before the call, because Connect blocks this thread until its outcome
            // arrives.
            connector.transport.Answer(COMM_CMD_CONNECT, COMM_CONNECT);
            ASSERT_TRUE(connector.cbsc->Connect("x,1")) << c.name;
        }
        connector.transport.Answer(CommandOf(c.call), c.event);
        EXPECT_EQ(Invoke(*connector.cbsc, c.call), c.result) << c.name;
        EXPECT_EQ(connector.cbsc->IsConnected(), c.connectedAfter) << c.name;
    }
}

TEST(CBSC, RefusedCallReturnsAtOnce) {
    Connector connector;
    const std::string tooLong(600, 'a');
    // No answer is arranged, so the false result comes without an outcome event.
    EXPECT_FALSE(connector.cbsc->Connect(tooLong.c_str()));  // the transport refuses it
    EXPECT_FALSE(connector.cbsc->IsConnected());
}

TEST(CBSC, EventsThatDoNotEndTheCallLeaveTheCallerWaiting) {
    TraceCapture trace;
    struct Case {
        uint32_t event;
        const char* line;
    };
    const Case cases[] = {
        {COMM_CALL_IND, "Call indication while not listening!!!\n"},
        {9, "CBSC: unhandled event\n"},
    };
    for (const auto& c : cases) {
        trace.Clear();
        Connector connector;
        // Atomic because this thread reads it while the caller may still be running; result is
        // plain and is read only after the join.
        std::atomic<bool> returned{false};
        bool result = false;
        std::thread caller([&] {
            result = connector.cbsc->Connect("x,1");
            returned = true;
        });
        // Once the command is taken, the call has started: what comes now is its outcome.
        ASSERT_TRUE(Eventually([&] { return connector.transport.CommandsTaken() == 1; }));
        connector.transport.Inject(c.event);
        // The trace line proves that the event has been handled. Checking returned any earlier
        // could pass merely because the event was still queued.
        ASSERT_TRUE(Eventually([&] { return trace.Count(c.line) == 1; })) << c.line;
        EXPECT_FALSE(returned) << c.line;
        connector.transport.Inject(COMM_CONNECT);
        caller.join();
        EXPECT_TRUE(result) << c.line;
        EXPECT_TRUE(connector.cbsc->IsConnected());
    }
}

TEST(CBSC, StaleOutcomeDoesNotAnswerANewCall) {
    Connector connector;
    connector.transport.Inject(COMM_DISCONECTED);  // no call pending: the done event is set for nobody
    // The stale event must be taken before Connect starts, otherwise it would arrive during the
    // new call and count as its outcome.
    ASSERT_TRUE(Eventually([&] { return connector.transport.CommEventCount() == 0; }));
    connector.transport.Answer(COMM_CMD_CONNECT, COMM_CONNECT);
    EXPECT_TRUE(connector.cbsc->Connect("x,1"));
    EXPECT_TRUE(connector.cbsc->IsConnected());
}

TEST(CBSC, TimedOutCallIsNotAnsweredByItsLateOutcome) {
    Connector connector;
    connector.cbsc->SetWaitTimeout(100);
    EXPECT_FALSE(connector.cbsc->Connect("x,1"));  // nobody answers
    connector.transport.Inject(COMM_CONNECT);       // the late outcome
    // The call has given up, yet the late event still updates the connection state. Waiting for
    // that also makes sure the event is not still on its way when Disconnect starts.
    ASSERT_TRUE(Eventually([&] { return connector.cbsc->IsConnected(); }));
    connector.transport.Answer(COMM_CMD_DISCONNECT, COMM_DISCONECTED);
    connector.cbsc->SetWaitTimeout(10000);
    // Disconnect returns false for its own outcome too, so the result alone proves little. The
    // cleared connection state below shows that its COMM_DISCONECTED was processed before it
    // returned.
    EXPECT_FALSE(connector.cbsc->Disconnect());
    EXPECT_FALSE(connector.cbsc->IsConnected());
}

TEST(CBSC, ImmediateCallsGoStraightToTheTransport) {
    Connector connector;
    CommunicationBaseClass* accepted = nullptr;
    // No answers are arranged for these calls; their results come back without an outcome event.
    EXPECT_FALSE(connector.cbsc->Accept(&accepted, kKey + 8));
    EXPECT_TRUE(connector.cbsc->SetOptions(nullptr));
    EXPECT_TRUE(connector.cbsc->GetOptions(nullptr));
}

TEST(CBSC, IdleHelperEndsAtOnce) {
    FakeTransport transport(kKey);
    const auto start = Clock::now();
    { CBSC cbsc(&transport, kKey); }
    // The measured time includes construction and destruction, so a helper thread that slept
    // through a long wait before noticing the shutdown would exceed the limit.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
}

// A wait set whose member cannot be waited on is traced and retried slowly, not spun.
TEST(CBSC, BrokenWaitSetIsBackedOff) {
    TraceCapture trace;
    class BrokenTransport : public FakeTransport {
    public:
        BrokenTransport() : FakeTransport(kKey), broken_(kKey) {}
        BasicSemClass* GetHandle() override { return &broken_; }  // no descriptor: every wait fails

    private:
        BasicSemClass broken_;
    } transport;
    {
        CBSC cbsc(&transport, kKey);
        // Long enough for at least one failed wait. At most 10 failures in 350 ms means about 35
        // ms or more between them on average, where a spinning loop would trace far more.
        std::this_thread::sleep_for(std::chrono::milliseconds(350));
    }
    // Counted after the CBSC is gone, so the number no longer grows.
    const int failures = trace.Count("CBSC: wait failed (6)\n");
    EXPECT_GE(failures, 1);
    EXPECT_LE(failures, 10);
}
