// The parameter-database API against a scripted server over an in-memory pipe.
#include "net/client/OrdoOapUniparamAPI.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "OapScriptedServer.h"
#include "foundation/YMsgArrayClass.h"
#include "foundation/YMsgStringClass.h"
#include "foundation/YMsgUInt16Class.h"
#include "net/client/OAPClientC.h"
#include "net/client/OapColumnDefC.h"
#include "net/client/OapRowRespC.h"

namespace {

using namespace oaptest;

YMsgDynValueC Integer(uint32_t value) { return MakeDynInteger(value); }

// A text as the server sends it: kind 2, code-6 octets.
YMsgDynValueC Octets(const std::string& text) {
    YMsgArrayClass bytes;
    bytes.SetData(text.data(), static_cast<unsigned>(text.size()));
    YMsgDynValueC value;
    value.SetValue(bytes, OrdoOapUniparamAPI::kBuffer);
    return value;
}

using Row = std::vector<std::pair<int, YMsgDynValueC>>;

// Object 3: every operation answers result 1 (or `result`), the row request
// answers the rows, then ends.
class ApiTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The script reads rows, result and message when a call arrives, not when it is installed,
        // so a test can change them after SetUp has run.
        pipe.database.SetScript([this](YRPCClass& e, uint8_t tid, uint8_t method, const Bytes&) {
            if (method != OrdoOapUniparamAPI::kFetch) {
                SendAnswer(e, tid, OapResultRespC(result, (method == OrdoOapUniparamAPI::kExecute ? message : "ok").c_str()));
                return;
            }
            for (const Row& row : rows) {
                OapRowRespC response(1, "row");
                for (const auto& [column, value] : row) *response.Row().At(column, true) = value;
                SendAnswer(e, tid, response);
            }
            // The error follows the rows in the same call, so the client has already received good
            // rows when the request fails.
            if (failAfterRows) e.SendErrorResp(tid, 4, "gone", DefaultSignalQueue);
        });
        api.SetResultWait(10000);
        ASSERT_TRUE(api.Connect());
    }

    // Tells whether HasNext went on with the running row request or started another, which its
    // return value does not show.
    int Fetches() {
        int count = 0;
        for (const CallC& call : pipe.Calls()) count += call.object == 3 && call.method == OrdoOapUniparamAPI::kFetch;
        return count;
    }

    // What the server's script reads lives longer than the server.
    std::vector<Row> rows;
    uint8_t result = 1;
    std::string message = "done";
    bool failAfterRows = false;
    OapPipe pipe;
    // Declared after pipe, so it is built on an existing engine and destroyed before that engine
    // goes away.
    OrdoOapUniparamAPI api{&pipe.client};
};

TEST_F(ApiTest, RefusedStatementGivesTheServersMessage) {
    result = 0;
    message = "no such table: x";
    EXPECT_FALSE(api.Execute("SELECT * FROM x"));
    EXPECT_STREQ(api.GetErrorMessage().CStr(), "no such table: x");
    // The last recorded call is the Execute; the transaction call made by Connect in SetUp comes
    // before it.
    const CallC execute = pipe.Calls().back();
    EXPECT_EQ(execute.method, OrdoOapUniparamAPI::kExecute);
    // Transaction 5 is the number the pipe's default script hands out. The length 17 covers the
    // string's two length bytes and its 15 characters.
    EXPECT_EQ(execute.parameters, (Bytes{0, 0, 0, 5, 17, 0, 0, 15, 'S', 'E', 'L', 'E', 'C', 'T', ' ', '*', ' ', 'F',
                                         'R', 'O', 'M', ' ', 'x'}));
}

TEST_F(ApiTest, TwoRowsThenTheEnd) {
    rows = {{{1, Integer(7)}, {2, Octets("seven")}}, {{1, Integer(8)}, {2, Octets("eight")}}};
    int32_t number = 0;
    char text[32];
    ASSERT_TRUE(api.Execute("SELECT"));
    ASSERT_TRUE(api.Bind(1, &number));
    ASSERT_TRUE(api.Bind(2, text, sizeof text));
    ASSERT_TRUE(api.HasNext());
    EXPECT_EQ(number, 7);
    EXPECT_STREQ(text, "seven");
    ASSERT_TRUE(api.HasNext());
    EXPECT_EQ(number, 8);
    EXPECT_STREQ(text, "eight");
    EXPECT_FALSE(api.HasNext());
    EXPECT_TRUE(api.AtEnd());
    EXPECT_STREQ(api.GetErrorMessage().CStr(), "row") << "the end leaves the message";
    // All three HasNext calls were served by one row request; the rows are not asked for one by
    // one.
    EXPECT_EQ(Fetches(), 1);

    // Request strips the six envelope bytes. What remains is a length of 0x12 = 18, the count 2,
    // and 8 bytes for each binding, ending in its size: 4 for the int32_t and 0x20 = 32 for the
    // text buffer. So 2 + 8 + 8 = 18.
    const Bytes columns = OapPipe::Request(pipe.Calls().back());
    EXPECT_EQ(columns, (Bytes{0x00, 0x12, 0x00, 0x02, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x04, 0x00, 0x02,
                              0x00, 0x02, 0x00, 0x00, 0x00, 0x20}));
    EXPECT_TRUE(api.HasNext()) << "a new row request";
    EXPECT_EQ(Fetches(), 2);
    EXPECT_TRUE(api.Close());
}

TEST_F(ApiTest, RowsAreClearedAndTextsBounded) {
    const std::string forty(40, 'x');
    // The order matters: a full row, one without column 1 and with an overlong text, a short text
    // after the long one, then a value that does not match its binding. Each row could expose
    // leftovers of the row before.
    rows = {{{1, Integer(1)}, {2, Octets("first")}},
            {{2, Octets(forty)}},
            {{2, Octets("ab")}},
            {{1, YMsgDynValueC()}}};
    int32_t number = 0;
    // Only 33 of the 40 bytes are bound; the last seven keep their '#' and would betray a write
    // past the bound size.
    char text[40];
    memset(text, '#', sizeof text);
    ASSERT_TRUE(api.Execute("SELECT"));
    ASSERT_TRUE(api.Bind(1, &number));
    ASSERT_TRUE(api.Bind(2, text, 33));
    ASSERT_TRUE(api.HasNext());
    EXPECT_EQ(std::string(text, 33), "first" + std::string(28, '\0')) << "the caller's bytes are cleared";
    ASSERT_TRUE(api.HasNext()) << "a row without column 1";
    // The first row had stored 1, so 0 proves that the variable was reset and not merely left
    // alone.
    EXPECT_EQ(number, 0) << "an absent column reads as a NULL";
    // Of the 40 characters 32 are kept, and the 33rd byte is the closing NUL.
    EXPECT_EQ(std::string(text), std::string(32, 'x'));
    EXPECT_EQ(std::string(text + 33, 7), std::string(7, '#')) << "nothing past the bound size";
    ASSERT_TRUE(api.HasNext());
    EXPECT_EQ(std::string(text, 33), "ab" + std::string(31, '\0')) << "nothing left of the longer text";
    EXPECT_EQ(number, 0);
    // A value of kind 0 with no inner bytes for a bound integer column: a mismatch.
    EXPECT_FALSE(api.HasNext());
    // Rows may still follow a mismatch, so it must not look like the end of the result.
    EXPECT_FALSE(api.AtEnd());
}

TEST_F(ApiTest, ValuesThatDoNotFitTheirBinding) {
    YMsgDynValueC shortInteger;
    YMsgUInt16Class sixteen;
    sixteen.Set(3);
    // The kind says integer but the value inside has two bytes, not the four of an int32_t
    // binding. It must be refused, not widened.
    shortInteger.SetValue(sixteen, OrdoOapUniparamAPI::kInteger);
    YMsgDynValueC stringText;
    YMsgStringClass string;
    string.Set("as string");
    stringText.SetValue(string, OrdoOapUniparamAPI::kBuffer);
    YMsgDynValueC emptyInteger;
    // Decoded from four raw header bytes with nothing behind them. Such a value is accepted and
    // reads as 0.
    const unsigned char header[] = {0x00, 0x04, 0x0B, 0x01};
    ASSERT_TRUE(emptyInteger.Decode(header, 4));

    struct Case {
        const char* name;
        Row row;
        bool ok;
    };
    const std::vector<Case> cases = {
        {"unbound column 3", {{3, Integer(1)}}, false},
        {"text for an integer", {{1, Octets("1")}}, false},
        {"16-bit integer", {{1, shortInteger}}, false},
        {"integer for a text", {{2, Integer(1)}}, false},
        {"code-9 text", {{2, stringText}}, true},
        {"integer without bytes", {{1, emptyInteger}}, true},
    };
    for (const Case& c : cases) {
        rows = {c.row};
        // Starting from 5 makes the later 0 meaningful: in one accepted case the column is absent,
        // in the other it has no bytes.
        int32_t number = 5;
        char text[16] = "old";
        ASSERT_TRUE(api.Execute("SELECT"));
        ASSERT_TRUE(api.Bind(1, &number));
        ASSERT_TRUE(api.Bind(2, text, sizeof text));
        EXPECT_EQ(api.HasNext(), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(number, 0) << c.name;
        }
        // Close is needed between cases because it drops the bindings; binding columns 1 and 2
        // again would otherwise be refused.
        EXPECT_TRUE(api.Close()) << c.name;
    }
}

TEST_F(ApiTest, BindingRules) {
    int32_t first = 0;
    int32_t second = 0;
    char text[8];
    EXPECT_TRUE(api.Bind(1, &first));
    EXPECT_FALSE(api.Bind(1, &second)) << "the first binding stays";
    EXPECT_FALSE(api.Bind(2, text, 0)) << "no room for the NUL";
    EXPECT_FALSE(api.Bind(2, nullptr, 8));
    EXPECT_FALSE(api.Bind(0x10000, text, 8)) << "column numbers are 16 bits";
    rows = {{{1, Integer(3)}}};
    // The scripted server serves rows without a preceding Execute. The value arriving in first
    // shows that the refused calls did not disturb the earlier binding.
    ASSERT_TRUE(api.HasNext());
    EXPECT_EQ(first, 3);

    result = 0;  // an answered Close empties the bindings even when refused
    EXPECT_FALSE(api.Close());
    EXPECT_TRUE(api.Bind(1, &second));
}

TEST_F(ApiTest, BindDuringARowRequestEndsIt) {
    rows = {{{1, Integer(1)}}, {{1, Integer(2)}}};
    int32_t number = 0;
    char text[8];
    ASSERT_TRUE(api.Bind(1, &number));
    ASSERT_TRUE(api.HasNext());
    // The columns wanted are sent with the row request, so a new binding cannot join one already
    // running. Continuing the old request would have given 2 below.
    ASSERT_TRUE(api.Bind(2, text, sizeof text));
    ASSERT_TRUE(api.HasNext());
    EXPECT_EQ(number, 1) << "a new row request from the first row";
    EXPECT_EQ(Fetches(), 2);
}

TEST_F(ApiTest, AFailedFetchIsNotTheEnd) {
    rows = {{{1, Integer(1)}}};
    failAfterRows = true;
    int32_t number = 0;
    ASSERT_TRUE(api.Bind(1, &number));
    ASSERT_TRUE(api.HasNext());
    // False here means failure, not completion. A caller that does not ask AtEnd would take the
    // one row received for the whole result.
    EXPECT_FALSE(api.HasNext());
    EXPECT_FALSE(api.AtEnd());
    // The text is the client's own name for the error; the server's "gone" is not passed on.
    EXPECT_STREQ(api.GetErrorMessage().CStr(), "oap_c_Fatal");
}

TEST_F(ApiTest, OperationsSendTheirRequests) {
    ASSERT_TRUE(api.SetAutoCommit(false));
    ASSERT_TRUE(api.Commit());
    ASSERT_TRUE(api.Close());
    std::vector<CallC> calls = pipe.Calls();
    ASSERT_GE(calls.size(), 3u);
    // Drops the calls made by Connect and keeps the last three. The size check above must come
    // first, as end() - 3 is not valid on a shorter vector.
    calls.erase(calls.begin(), calls.end() - 3);
    EXPECT_EQ(calls[0].method, OrdoOapUniparamAPI::kSetAutoCommit);
    // The two-byte request 00 00 stands for false; Commit below carries no request and so has
    // length 0.
    EXPECT_EQ(calls[0].parameters, (Bytes{0, 0, 0, 5, 2, 0, 0, 0}));
    EXPECT_EQ(calls[1].method, OrdoOapUniparamAPI::kCommit);
    EXPECT_EQ(calls[1].parameters, (Bytes{0, 0, 0, 5, 0, 0}));
    EXPECT_EQ(calls[2].method, OrdoOapUniparamAPI::kClose);
}

TEST_F(ApiTest, DisconnectRemovesTheTransaction) {
    EXPECT_TRUE(api.Disconnect());
    // The first Disconnect gave up the client, so there is nothing left to remove. Connect can
    // still be called again later and starts afresh.
    EXPECT_FALSE(api.Disconnect());
    EXPECT_EQ(pipe.Calls().back().method, 5);
    EXPECT_FALSE(api.Execute("SELECT")) << "no client";
    EXPECT_TRUE(api.Connect());
}

TEST(OrdoOapUniparamAPI, ConnectFailsWhenTheServerRefusesTheTransaction) {
    OapPipe pipe;
    pipe.transactions.SetScript([](YRPCClass& e, uint8_t tid, uint8_t, const Bytes&) {
        // The answer still carries a transaction number, and the status 2 in place of 0 is what
        // must make Connect fail.
        SendRecord(e, tid, TransactionAnswer(5, 2));
    });
    OrdoOapUniparamAPI api(&pipe.client);
    EXPECT_FALSE(api.Connect());
    EXPECT_FALSE(api.Execute("SELECT")) << "no client kept";
    EXPECT_FALSE(api.Disconnect());
    // Without an engine the object can still be created, and Connect reports the failure.
    OrdoOapUniparamAPI unbound(nullptr);
    EXPECT_FALSE(unbound.Connect());
}

}  // namespace
