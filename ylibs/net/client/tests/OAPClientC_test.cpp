// The OAP client against a scripted server over an in-memory pipe.
#include "net/client/OAPClientC.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "OapScriptedServer.h"
#include "foundation/YMsgStringClass.h"
#include "foundation/YMsgUInt16Class.h"
#include "net/client/OapResultRespC.h"
#include "net/rpc/YRPCCommandCursorC.h"

namespace {

using namespace oaptest;

class OAPClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The client is bound to the pipe's client engine, not to the pipe itself. Each result may
        // take ten seconds unless a test lowers the wait, as the silent-server test does.
        ASSERT_TRUE(client.Init(&pipe.client));
        client.SetResultWait(10000);
    }

    // Declared before the client so that it is destroyed after it; the client is bound to an
    // engine inside this pipe.
    OapPipe pipe;
    OAPClientC client;
};

TEST_F(OAPClientTest, CreateAndRemoveTransactionGoldenBytes) {
    ASSERT_TRUE(client.CreateTransaction());
    EXPECT_EQ(client.GetTransactionId(), 5u);
    EXPECT_TRUE(client.RemoveTransaction());
    const std::vector<CallC> calls = pipe.Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].object, 1);
    EXPECT_EQ(calls[0].method, 1);
    // An empty named list: 00 08 is the length of the whole value with its own two bytes, and 04
    // is the named-list kind.
    EXPECT_EQ(calls[0].parameters, (Bytes{0x00, 0x08, 0x01, 0x04, 0x00, 0x02, 0x00, 0x00}));
    EXPECT_EQ(calls[1].method, 5);
    // The same list with one entry. The length 00 17 is 23 bytes in all, and 54 49 44 is the name
    // TID. Its value is again led by a length, 00 08, followed by code 11, kind 1 and the integer
    // 5, the id that the server handed out above.
    EXPECT_EQ(calls[1].parameters, (Bytes{0x00, 0x17, 0x01, 0x04, 0x00, 0x11, 0x00, 0x01, 0x00, 0x00, 0x00, 0x03,
                                          0x54, 0x49, 0x44, 0x00, 0x08, 0x0B, 0x01, 0x00, 0x00, 0x00, 0x05}));
}

TEST_F(OAPClientTest, TransactionAnswersThatFail) {
    struct Case {
        const char* name;
        ScriptedHandler::Script script;
    };
    // A transaction counts as created only when the answer decodes, holds a Status of 0 and gives
    // a TID other than 0. Each case breaks one of these conditions.
    const std::vector<Case> cases = {
        {"no Status", [](YRPCClass& e, uint8_t tid, uint8_t, const Bytes&) {
             YMsgDynValueC list = MakeDynValue(YMSG_KIND_NAMED_LIST);
             SetNamedValue(list, "TID", MakeDynInteger(5));
             SendRecord(e, tid, list);
         }},
        {"Status 1", [](YRPCClass& e, uint8_t tid, uint8_t, const Bytes&) { SendRecord(e, tid, TransactionAnswer(5, 1)); }},
        {"TID 0", [](YRPCClass& e, uint8_t tid, uint8_t, const Bytes&) { SendRecord(e, tid, TransactionAnswer(0, 0)); }},
        {"no record", [](YRPCClass&, uint8_t, uint8_t, const Bytes&) {}},
        {"undecodable", [](YRPCClass& e, uint8_t tid, uint8_t, const Bytes&) { e.SendCallResp(tid, "\x00\x09", 2, DefaultSignalQueue); }},
    };
    for (const Case& c : cases) {
        pipe.transactions.SetScript(c.script);
        // A new client for each case starts with transaction id 0, so the check below cannot pass
        // or fail because of an id from another case. The pipe is shared and only its script
        // changes.
        OAPClientC fresh;
        ASSERT_TRUE(fresh.Init(&pipe.client));
        EXPECT_FALSE(fresh.CreateTransaction()) << c.name;
        EXPECT_EQ(fresh.GetTransactionId(), 0u) << c.name;
    }
}

TEST_F(OAPClientTest, InitTwiceKeepsTheFirstBinding) {
    YRPCClass other(1, 4096);
    EXPECT_FALSE(client.Init(&other));
    EXPECT_FALSE(client.Init(nullptr));
    EXPECT_TRUE(client.CreateTransaction()) << "still bound to the pipe's engine";
    EXPECT_TRUE(client.Close());
    // Close ends the binding but leaves the last transaction id readable, so a nonzero id does not
    // mean that the client can still send.
    EXPECT_EQ(client.GetTransactionId(), 5u);
    EXPECT_FALSE(client.CreateTransaction()) << "unbound";
}

TEST_F(OAPClientTest, EnvelopedRequestOutcomes) {
    struct Case {
        const char* name;
        ScriptedHandler::Script script;
        unsigned result;
    };
    // Success needs both an envelope with status 0 and a response that decodes into the caller's
    // type. "status 1" sends a well-formed response and still fails because of the envelope, while
    // "undecodable response" has a good envelope around the wrong content.
    const std::vector<Case> cases = {
        {"answer", [](YRPCClass& e, uint8_t tid, uint8_t, const Bytes&) { SendAnswer(e, tid, OapResultRespC(1, "done")); },
         oap_c_Success},
        {"fin only", [](YRPCClass&, uint8_t, uint8_t, const Bytes&) {}, oap_c_Fatal},
        {"status 1", [](YRPCClass& e, uint8_t tid, uint8_t, const Bytes&) { SendAnswer(e, tid, OapResultRespC(1, "x"), 1); },
         oap_c_Fatal},
        {"error", [](YRPCClass& e, uint8_t tid, uint8_t, const Bytes&) { e.SendErrorResp(tid, 4, "bad", DefaultSignalQueue); },
         oap_c_Fatal},
        {"undecodable response", [](YRPCClass& e, uint8_t tid, uint8_t, const Bytes&) {
             YMsgStringClass text;  // not a result byte and a message
             text.Set("abc");
             SendAnswer(e, tid, text);
         }, oap_c_Fatal},
        {"undecodable envelope", [](YRPCClass& e, uint8_t tid, uint8_t, const Bytes&) { e.SendCallResp(tid, "\x00\x00", 2, DefaultSignalQueue); },
         oap_c_Fatal},
    };
    for (const Case& c : cases) {
        pipe.database.SetScript(c.script);
        // A new response for each case, so that "done" cannot be left over from an earlier one.
        OapResultRespC response;
        EXPECT_EQ(client.SendRequest(3, 1, YMsgUInt16Class(), response), c.result) << c.name;
        if (c.result == oap_c_Success) {
            EXPECT_STREQ(response.GetMessage().CStr(), "done");
        }
    }
}

// The client gives up after its wait; the call stays with the server. The
// server then counts as silent: nothing more is sent and no request waits.
TEST_F(OAPClientTest, SilentServerTimesOutAndGetsNoFurtherRequest) {
    pipe.database.SetScript([](YRPCClass&, uint8_t, uint8_t, const Bytes&) {
        // The handler stays busy for 600 ms against a client wait of 200 ms, so the first request
        // times out while the call is still running on the server.
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
    });
    client.SetResultWait(200);
    OapResultRespC response;
    EXPECT_EQ(client.SendRequest(3, 1, YMsgUInt16Class(), response), static_cast<unsigned>(oap_c_Timeout));
    // The clock starts after the first timeout. Six calls follow, and if each waited its 200 ms
    // they would need about 1200 ms, so the 500 ms limit below proves that they return without
    // waiting.
    const auto start = std::chrono::steady_clock::now();
    auto* cursor = new YRPCCommandCursorC;
    EXPECT_EQ(client.SendRequest(cursor, 3, 3, YMsgUInt16Class()), static_cast<unsigned>(oap_c_Timeout));
    EXPECT_EQ(client.FetchResponse(cursor, response), static_cast<unsigned>(oap_c_Timeout));
    EXPECT_EQ(client.FinishRequest(cursor), static_cast<unsigned>(oap_c_Timeout));
    // After a timeout the cursor still belongs to the caller. This differs from a call refused
    // because the session has ended, where the cursor is already gone.
    delete cursor;
    EXPECT_EQ(client.SendRequest(3, 1, YMsgUInt16Class(), response), static_cast<unsigned>(oap_c_Timeout));
    EXPECT_FALSE(client.CreateTransaction());
    EXPECT_FALSE(client.RemoveTransaction());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    // Only the first request reached the server; the later ones, transaction calls included, were
    // stopped in the client.
    EXPECT_EQ(pipe.Calls().size(), 1u);
}

TEST_F(OAPClientTest, FinishRequestCancelsARunningCall) {
    pipe.database.SetScript([](YRPCClass& e, uint8_t tid, uint8_t, const Bytes&) {
        // The script would hold the call for 20 seconds. Finishing in under 10 therefore shows
        // that FinishRequest cancels the call and does not sit it out, and a call cancelled this
        // way still counts as success.
        e.GetCancelEvent(tid)->Wait(20000);
    });
    auto* cursor = new YRPCCommandCursorC;
    ASSERT_EQ(client.SendRequest(cursor, 3, 3, YMsgUInt16Class()), static_cast<unsigned>(oap_c_Success));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(client.FinishRequest(cursor), static_cast<unsigned>(oap_c_Success));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    delete cursor;
}

TEST_F(OAPClientTest, StartedRequestDeliversRowsThenNoMoreData) {
    pipe.database.SetScript([](YRPCClass& e, uint8_t tid, uint8_t, const Bytes&) {
        // Two rows are sent and the script's return then ends the call, so the third fetch reports
        // the end of the data and not an error.
        SendAnswer(e, tid, OapResultRespC(1, "r1"));
        SendAnswer(e, tid, OapResultRespC(1, "r2"));
    });
    auto* cursor = new YRPCCommandCursorC;
    ASSERT_EQ(client.SendRequest(cursor, 3, 3, YMsgUInt16Class()), static_cast<unsigned>(oap_c_Success));
    OapResultRespC first;
    OapResultRespC second;
    OapResultRespC third;
    EXPECT_EQ(client.FetchResponse(cursor, first), static_cast<unsigned>(oap_c_Success));
    EXPECT_EQ(client.FetchResponse(cursor, second), static_cast<unsigned>(oap_c_Success));
    EXPECT_EQ(client.FetchResponse(cursor, third), static_cast<unsigned>(oap_c_NoMoreData));
    EXPECT_STREQ(second.GetMessage().CStr(), "r2");
    // A null cursor is an error when a row is wanted, but finishing one succeeds because there is
    // nothing to end.
    EXPECT_EQ(client.FetchResponse(nullptr, third), static_cast<unsigned>(oap_c_Fatal));
    EXPECT_EQ(client.FinishRequest(nullptr), static_cast<unsigned>(oap_c_Success));
    delete cursor;
}

TEST_F(OAPClientTest, FinishRequestDrainsTheRemainingAnswers) {
    pipe.database.SetScript([](YRPCClass& e, uint8_t tid, uint8_t, const Bytes&) {
        // One of the 50 rows is fetched below. FinishRequest has to take the other 49 off the
        // cursor, or the direct fetch at the end would still find one.
        for (int i = 0; i < 50; ++i) SendAnswer(e, tid, OapResultRespC(1, "row"));
    });
    auto* cursor = new YRPCCommandCursorC;
    ASSERT_EQ(client.SendRequest(cursor, 3, 3, YMsgUInt16Class()), static_cast<unsigned>(oap_c_Success));
    OapResultRespC row;
    EXPECT_EQ(client.FetchResponse(cursor, row), static_cast<unsigned>(oap_c_Success));
    EXPECT_EQ(client.FinishRequest(cursor), static_cast<unsigned>(oap_c_Success));
    EXPECT_EQ(cursor->FetchResult(0), nullptr) << "nothing left after FIN";
    delete cursor;
}

TEST_F(OAPClientTest, RefusedCallsAfterTheSessionEnds) {
    ASSERT_TRUE(client.CreateTransaction()) << "the configurations are exchanged";
    pipe.client.Shutdown(true);
    OapResultRespC response;
    EXPECT_EQ(client.SendRequest(3, 1, YMsgUInt16Class(), response), static_cast<unsigned>(oap_c_Fatal));
    auto* cursor = new YRPCCommandCursorC;  // deleted by the refusal
    EXPECT_EQ(client.SendRequest(cursor, 3, 3, YMsgUInt16Class()), static_cast<unsigned>(oap_c_CallError));
    // A null cursor gives the fatal result, not the call error of the line above, so a caller can
    // tell a missing cursor from a call that was refused.
    EXPECT_EQ(client.SendRequest(nullptr, 3, 3, YMsgUInt16Class()), static_cast<unsigned>(oap_c_Fatal));
    YMsgDynValueC answer;
    EXPECT_EQ(client.SendRequest(1, 1, MakeDynValue(YMSG_KIND_NAMED_LIST), answer), static_cast<unsigned>(oap_c_Fatal));
    EXPECT_FALSE(client.RemoveTransaction());
}

TEST(OAPClientC, ResultNames) {
    EXPECT_STREQ(OapClientResultName(oap_c_Success), "oap_c_Success");
    EXPECT_STREQ(OapClientResultName(oap_c_Fatal), "oap_c_Fatal");
    // A code without a name gives a fixed text, so the result can go straight into a trace line.
    EXPECT_STREQ(OapClientResultName(6), "OAP_C_UNKNOWN");
}

}  // namespace
