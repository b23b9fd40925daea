// The channel authentication against a scripted server over an in-memory pipe.
#include "net/client/OAPClientAuthenticate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "OapScriptedServer.h"
#include "foundation/YMsgUInt32Class.h"

namespace {

using namespace oaptest;

YMsgUInt32Class Code(uint32_t value) {
    YMsgUInt32Class code;
    code.Set(value);
    return code;
}

TEST(OAPClientAuthenticate, SendsTheWordsAndReturnsTheServersCode) {
    OapPipe pipe;
    pipe.authentication.SetScript([](YRPCClass& e, uint8_t tid, uint8_t, const Bytes& words) {
        // The two words arrive as big-endian 32-bit values, so 1 and 2 become 00 00 00 01 00 00 00
        // 02 and are answered with 0. The swapped call below does not match and is answered with
        // 3, which must come back as access denied.
        SendRecord(e, tid, Code(words == Bytes{0, 0, 0, 1, 0, 0, 0, 2} ? 0 : 3));
    });
    EXPECT_EQ(OAPClientAuthenticate(&pipe.client, 1, 2), oas_mgmt_Success);
    EXPECT_EQ(OAPClientAuthenticate(&pipe.client, 2, 1), oas_mgmt_AccessDenied);
    const CallC call = pipe.Calls().front();
    EXPECT_EQ(call.object, 0);
    EXPECT_EQ(call.method, 0);
    EXPECT_EQ(call.parameters, (Bytes{0, 0, 0, 1, 0, 0, 0, 2}));
}

TEST(OAPClientAuthenticate, AnswersWithoutAUsableCodeFail) {
    struct Case {
        const char* name;
        ScriptedHandler::Script script;
    };
    // A 32-bit code needs a record of its exact size: two bytes are too few and five too many. A
    // call that ends without a record and an error response must give the same fatal result.
    const std::vector<Case> cases = {
        {"no record", [](YRPCClass&, uint8_t, uint8_t, const Bytes&) {}},
        {"short record", [](YRPCClass& e, uint8_t tid, uint8_t, const Bytes&) { e.SendCallResp(tid, "\0\0", 2, DefaultSignalQueue); }},
        {"long record", [](YRPCClass& e, uint8_t tid, uint8_t, const Bytes&) { e.SendCallResp(tid, "\0\0\0\0\0", 5, DefaultSignalQueue); }},
        {"error", [](YRPCClass& e, uint8_t tid, uint8_t, const Bytes&) { e.SendErrorResp(tid, 4, "no", DefaultSignalQueue); }},
    };
    for (const Case& c : cases) {
        OapPipe pipe;
        pipe.authentication.SetScript(c.script);
        EXPECT_EQ(OAPClientAuthenticate(&pipe.client, 1, 2), oas_mgmt_FatalError) << c.name;
    }
}

TEST(OAPClientAuthenticate, ASilentServerIsCancelledAfterTheWait) {
    OapPipe pipe;
    std::atomic<bool> cancelled{false};
    pipe.authentication.SetScript([&](YRPCClass& e, uint8_t tid, uint8_t, const Bytes&) {
        // Holds the call open until the client cancels it. Wait gives 3 when the event is
        // signalled, so the flag stays false if the 20 seconds run out first.
        cancelled = e.GetCancelEvent(tid)->Wait(20000) == 3;
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(OAPClientAuthenticate(&pipe.client, 1, 2, 300), oas_mgmt_FatalError);
    // The client's own wait is 300 ms. Five seconds leaves room for a slow machine but is far
    // below the script's 20 seconds, so a client that waited for the server would fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    // The script sets the flag on the server's side, perhaps after the client has already
    // returned, so both engines are shut down before it is read.
    pipe.client.Shutdown(true);
    pipe.server.Shutdown(true);
    EXPECT_TRUE(cancelled);
}

TEST(OAPClientAuthenticate, RefusedCall) {
    EXPECT_EQ(OAPClientAuthenticate(nullptr, 1, 2), oas_mgmt_FatalError);
}

}  // namespace
