// The OAP envelopes, responses and statement texts.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/YMsgStringClass.h"
#include "foundation/YMsgStructClass.h"
#include "foundation/YMsgUInt16Class.h"
#include "net/client/OapAnswerEnvelopeC.h"
#include "net/client/OapRequestEnvelopeC.h"
#include "net/client/OapRowRespC.h"
#include "net/client/OapSessionWordsC.h"
#include "net/client/OapSqlText.h"
#include "net/client/YMsgNamedValues.h"
#include "net/transport/tests/TestBytes.h"

namespace {

using namespace nettest;

TEST(OapRequestEnvelopeC, TransactionThenLittleEndianLength) {
    OapRequestEnvelopeC empty(5);
    ASSERT_TRUE(empty.SetRequest(YMsgStructClass()));
    // Four bytes of transaction number and two of length: an empty request leaves just this
    // six-byte header.
    EXPECT_EQ(Encoded(empty), (Bytes{0x00, 0x00, 0x00, 0x05, 0x00, 0x00}));

    OapRequestEnvelopeC execute(0x01020304);
    YMsgStringClass statement;
    statement.Set("COMMIT");
    ASSERT_TRUE(execute.SetRequest(statement));
    // The length 08 00 is little-endian and counts the whole encoded string, its own big-endian
    // length 00 06 plus six characters. The transaction number stays big-endian.
    EXPECT_EQ(Encoded(execute), (Bytes{0x01, 0x02, 0x03, 0x04, 0x08, 0x00, 0x00, 0x06, 'C', 'O', 'M', 'M', 'I', 'T'}));

    const Bytes bytes = Encoded(execute);
    OapRequestEnvelopeC decoded;
    ASSERT_TRUE(decoded.Decode(bytes.data(), static_cast<int>(bytes.size())));
    EXPECT_EQ(decoded.GetTransactionId(), 0x01020304u);
    YMsgStringClass carried;
    ASSERT_TRUE(decoded.GetRequest(carried));
    EXPECT_STREQ(carried.Get().CStr(), "COMMIT");
}

TEST(OapRequestEnvelopeC, ARequestTooLargeForTheLengthIsRefused) {
    YMsgStringClass statement;
    // The string's own two-byte length can still hold 0xFFFF, but with those two bytes the request
    // takes 0x10001, more than the envelope's 16-bit length can express. Cut to 16 bits it would
    // read as 1.
    statement.Set(StringC(std::string(0xFFFF, 'x').c_str()));
    OapRequestEnvelopeC envelope(1);
    EXPECT_FALSE(envelope.SetRequest(statement));
}

TEST(OapAnswerEnvelopeC, StatusAndResponseBytes) {
    // Transaction 5, status 0, length 02 00 and two response bytes. The length alone is
    // little-endian: the carried AA BB reads as 0xAABB.
    const Bytes bytes = {0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x02, 0x00, 0xAA, 0xBB};
    OapAnswerEnvelopeC answer;
    ASSERT_TRUE(answer.Decode(bytes.data(), static_cast<int>(bytes.size())));
    EXPECT_EQ(answer.GetTransactionId(), 5u);
    EXPECT_EQ(answer.GetStatus(), 0);
    YMsgUInt16Class carried;
    ASSERT_TRUE(answer.GetResponse(carried));
    EXPECT_EQ(carried.Get(), 0xAABB);

    // A failure status does not drop the response. Status 3 stands before the length, and the 5
    // counted bytes are the result, the text length 00 02 and "ok".
    OapAnswerEnvelopeC failed(5, 3);
    ASSERT_TRUE(failed.SetResponse(OapResultRespC(1, "ok")));
    EXPECT_EQ(Encoded(failed), (Bytes{0, 0, 0, 5, 0, 3, 0x05, 0x00, 0x01, 0x00, 0x02, 'o', 'k'}));
}

// Read from the envelope's copy (GetResponse) or where it lies in the record
// (DecodeWithResponse), a response must fill its carried bytes exactly.
TEST(OapAnswerEnvelopeC, ResponsesMustDecodeWhole) {
    OapAnswerEnvelopeC envelope(9, 0);
    OapRowRespC row(1, "fine");
    // Passing true makes At provide column 2 in a row that has none yet; the reads further down
    // leave it out and so have to check for null.
    row.Row().At(2, true)->SetInteger(42, YMSG_KIND_INTEGER);
    ASSERT_TRUE(envelope.SetResponse(row));
    const Bytes bytes = Encoded(envelope);
    const int size = static_cast<int>(bytes.size());

    using Read = std::function<bool(OapAnswerEnvelopeC&, YMsgClass&)>;
    // Both ways of reading run through the same checks, so they cannot drift apart in what they
    // accept.
    const Read reads[] = {
        [&](OapAnswerEnvelopeC& e, YMsgClass& r) { return e.Decode(bytes.data(), size) && e.GetResponse(r); },
        [&](OapAnswerEnvelopeC& e, YMsgClass& r) { return e.DecodeWithResponse(bytes.data(), size, r); },
    };
    for (const Read& read : reads) {
        OapAnswerEnvelopeC decoded;
        OapRowRespC response;
        ASSERT_TRUE(read(decoded, response));
        EXPECT_EQ(decoded.GetTransactionId(), 9u);
        EXPECT_EQ(decoded.GetStatus(), 0);
        EXPECT_EQ(response.GetResult(), 1);
        EXPECT_STREQ(response.GetMessage().CStr(), "fine");
        ASSERT_NE(response.Row().At(2), nullptr);
        EXPECT_EQ(response.Row().At(2)->GetInteger(), 42u);

        // This type reads a result and a message and stops there. The unread row bytes must make
        // the call fail instead of being dropped silently.
        OapResultRespC shorter;  // the row is left over
        EXPECT_FALSE(read(decoded, shorter));
    }

    OapAnswerEnvelopeC decoded;
    // Transaction and status take 6 bytes and the length 2, so 0 and 3 end inside the header, 6
    // just before the length, 7 in the middle of it, and size - 1 loses the last response byte.
    for (int cut : {0, 3, 6, 7, size - 1}) {  // in the header, the length, the response
        OapRowRespC partial;
        EXPECT_FALSE(decoded.DecodeWithResponse(bytes.data(), cut, partial)) << cut;
    }
    OapRowRespC response;
    EXPECT_FALSE(decoded.DecodeWithResponse(nullptr, size, response));
}

TEST(OapSessionWordsC, BigEndianWords) {
    // The words go out bare, eight bytes with no length or transaction in front.
    EXPECT_EQ(Encoded(OapSessionWordsC(1, 2)), (Bytes{0, 0, 0, 1, 0, 0, 0, 2}));
}

TEST(OapSqlText, LiteralsDoubleQuotesAndRefuseNul) {
    struct Case {
        std::string_view text;
        const char* literal;
    };
    // A quote is doubled and a backslash is left alone. Two quotes become four, and the enclosing
    // pair makes six.
    const std::vector<Case> cases = {
        {"", "''"}, {"a'b", "'a''b'"}, {"''", "''''''"}, {"site'A", "'site''A'"}, {"x\\y", "'x\\y'"},
    };
    for (const Case& c : cases) {
        StringC out;
        ASSERT_TRUE(SqlLiteral(c.text, &out)) << c.text;
        EXPECT_STREQ(out.CStr(), c.literal);
    }
    StringC out("kept");
    // The explicit length keeps the NUL in the view; built from the pointer alone it would end
    // after "a". A refusal must leave the earlier output as it was.
    EXPECT_FALSE(SqlLiteral(std::string_view("a\0b", 3), &out));
    EXPECT_STREQ(out.CStr(), "kept");
}

TEST(OapSqlText, StatementsTakeTheirArgumentsInOrder) {
    StringC sql;
    // Here the template supplies the quotes around %q and the argument is only doubled inside,
    // unlike SqlLiteral, which adds the enclosing pair itself. The '' at the end belongs to the
    // template and passes through unchanged.
    ASSERT_TRUE(BuildSql("INSERT INTO t VALUES (%d,'%q',%d,'')", {7, StringC("it's"), -3}, &sql));
    EXPECT_STREQ(sql.CStr(), "INSERT INTO t VALUES (7,'it''s',-3,'')");
    ASSERT_TRUE(BuildSql("SELECT 1", {}, &sql));
    EXPECT_STREQ(sql.CStr(), "SELECT 1");

    // One output serves all five refusals, so the final check proves that none of them left a
    // partly built statement.
    StringC kept("kept");
    EXPECT_FALSE(BuildSql("x=%d", {StringC("text")}, &kept)) << "a text for an id";
    EXPECT_FALSE(BuildSql("x='%q'", {1}, &kept)) << "an id for a text";
    EXPECT_FALSE(BuildSql("x=%d", {}, &kept)) << "too few";
    EXPECT_FALSE(BuildSql("x=%d", {1, 2}, &kept)) << "too many";
    EXPECT_FALSE(BuildSql("x='%q'", {std::string_view("a\0b", 3)}, &kept)) << "NUL";
    EXPECT_STREQ(kept.CStr(), "kept");
}

}  // namespace
