/*
 * Pins the byte layout of the OUAP login messages and the limits on reading and building them.
 * Setters fill a message, Encoded yields its bytes for comparison with a literal, and
 * DecodeMessage takes literal bytes back to the getters. The bool given to some constructors
 * chooses between the short and the extended form, which differ in the width of the result or
 * reason code. Each message object stands alone, so the tests can run in any order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/client/OUAPAccessConfC.h"
#include "net/client/OUAPAccessReqC.h"
#include "net/client/OUAPAuthConfC.h"
#include "net/client/OUAPAuthRejectC.h"
#include "net/client/OUAPAuthReqC.h"
#include "net/transport/tests/TestBytes.h"

namespace {

using namespace nettest;

TEST(OUAPMessagesTest, AccessRequestForAbc) {
    OUAPAccessReqC request;
    ASSERT_TRUE(request.Set("abc", "", ""));
    // Type 1, then three texts with a one-byte length before each, the two empty ones being a lone
    // zero, then a four-byte word that is 1 without having been set: 1 + 4 + 1 + 1 + 4 = 11 bytes.
    EXPECT_EQ(Encoded(request), (Bytes{0x01, 0x03, 'a', 'b', 'c', 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}));

    OUAPAccessReqC read;
    // The three texts differ in content and the word follows directly, so a field read from the
    // wrong place would show up in one of the getters.
    const Bytes bytes{0x01, 0x01, 'u', 0x02, 'x', 'y', 0x01, 'z', 0x00, 0x00, 0x00, 0x01};
    ASSERT_TRUE(read.DecodeMessage(bytes.data(), static_cast<uint32_t>(bytes.size())));
    EXPECT_STREQ(read.User().CStr(), "u");
    EXPECT_STREQ(read.FirstText().CStr(), "xy");
    EXPECT_STREQ(read.SecondText().CStr(), "z");
    EXPECT_EQ(read.Word(), 1u);
}

// Golden bytes of the server's messages in both forms, built and read back.
TEST(OUAPMessagesTest, ConfirmationsInShortAndExtendedForm) {
    OUAPAccessConfC access(false);
    access.SetResult(0);
    access.SetMethod(OUAP_METHOD_DIGEST);
    access.SetVariant(0);
    access.SetChallenges(0x01020304, 0xA0B0C0D0);
    // Short form: type 2, a one-byte result, method, variant, then both challenges big-endian, 12
    // bytes in all.
    const Bytes accessBytes{0x02, 0x00, 0x01, 0x00, 0x01, 0x02, 0x03, 0x04, 0xA0, 0xB0, 0xC0, 0xD0};
    EXPECT_EQ(Encoded(access), accessBytes);

    OUAPAccessConfC accessEx(true);
    accessEx.SetResult(0x02000005);
    accessEx.SetMethod(2);
    accessEx.SetVariant(1);
    accessEx.SetChallenges(7, 8);
    // Extended form: the type becomes 6 and the result grows to four bytes, which moves the method
    // to offset 5 and makes 15 bytes in all.
    const Bytes accessExBytes{0x06, 0x02, 0x00, 0x00, 0x05, 0x02, 0x01, 0, 0, 0, 7, 0, 0, 0, 8};
    EXPECT_EQ(Encoded(accessEx), accessExBytes);
    OUAPAccessConfC readEx(true);
    ASSERT_TRUE(readEx.DecodeMessage(accessExBytes.data(), static_cast<uint32_t>(accessExBytes.size())));
    EXPECT_EQ(readEx.Result(), 0x02000005u);
    EXPECT_EQ(readEx.Method(), 2);
    EXPECT_EQ(readEx.Variant(), 1);
    EXPECT_EQ(readEx.Challenge1(), 7u);
    EXPECT_EQ(readEx.Challenge2(), 8u);

    OUAPAuthConfC auth(false);
    auth.SetWords(1, 2);
    auth.SetResult(3);
    // The words come before the result although they could be set in any order; the last zero is
    // the length of an empty text.
    EXPECT_EQ(Encoded(auth), (Bytes{0x04, 0, 0, 0, 1, 0, 0, 0, 2, 0x03, 0x00}));

    OUAPAuthConfC authEx(true);
    authEx.SetResult(0x01000007);
    // Type 7, both words zero, the four-byte result 0x01000007, then length 2 and the two bytes of
    // the text.
    const Bytes authExBytes{0x07, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x00, 0x00, 0x07, 0x02, 'h', 'i'};
    OUAPAuthConfC readAuthEx(true);
    ASSERT_TRUE(readAuthEx.DecodeMessage(authExBytes.data(), static_cast<uint32_t>(authExBytes.size())));
    EXPECT_EQ(readAuthEx.Result(), 0x01000007u);
    EXPECT_EQ(readAuthEx.Data(), BinaryBufferC("hi", 2));
}

TEST(OUAPMessagesTest, ClientAnswers) {
    OUAPAuthReqC request;
    request.SetChallenges(0x01020304, 0x05060708);
    // The first and last bytes stand out from the counting ones between them, so a digest shifted
    // or cut at either end fails the comparison.
    const uint8_t digest[16] = {0xD0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0xDF};
    ASSERT_TRUE(request.SetResponse(digest, sizeof digest));
    // Type 3, two challenges, a length byte of 16 and the digest: 1 + 8 + 1 + 16 = 26 bytes.
    Bytes expected{0x03, 1, 2, 3, 4, 5, 6, 7, 8, 16};
    expected.insert(expected.end(), digest, digest + 16);
    EXPECT_EQ(Encoded(request), expected);
    EXPECT_EQ(expected.size(), 26u);
    OUAPAuthReqC read;
    ASSERT_TRUE(read.DecodeMessage(expected.data(), static_cast<uint32_t>(expected.size())));
    EXPECT_EQ(read.Response(), BinaryBufferC(digest, sizeof digest));

    OUAPAuthRejectC reject(false);
    reject.SetChallenges(9, 10);
    reject.SetReason(OUAP_REJECT_UNKNOWN_METHOD);
    EXPECT_EQ(Encoded(reject), (Bytes{0x05, 0, 0, 0, 9, 0, 0, 0, 10, 0x01, 0x00}));

    OUAPAuthRejectC rejectEx(true);
    rejectEx.SetChallenges(9, 10);
    rejectEx.SetReason(5);
    // Both forms of the rejection keep type 5. Just the reason widens, from one byte to four, so
    // the type byte does not tell a reader which form it has.
    EXPECT_EQ(Encoded(rejectEx), (Bytes{0x05, 0, 0, 0, 9, 0, 0, 0, 10, 0, 0, 0, 5, 0x00}));
}

TEST(OUAPMessagesTest, ReadingStopsAtTheReceivedLengthAndChecksTheType) {
    const Bytes access{0x02, 0x00, 0x01, 0x00, 0x01, 0x02, 0x03, 0x04, 0xA0, 0xB0, 0xC0, 0xD0};
    // Every proper prefix of the 12-byte message, from 0 to 11 bytes, must be refused, so a read
    // past the received length cannot pass as a success.
    for (uint32_t length = 0; length < access.size(); ++length) {
        OUAPAccessConfC read(false);
        EXPECT_FALSE(read.DecodeMessage(access.data(), length)) << length << " bytes";
    }
    Bytes longer = access;
    longer.push_back(0x55);
    OUAPAccessConfC read(false);
    EXPECT_TRUE(read.DecodeMessage(longer.data(), static_cast<uint32_t>(longer.size()))) << "trailing bytes are ignored";
    EXPECT_EQ(read.MessageType(), OUAP_ACCESS_CONF);

    // A refused type must not be taken over from the input: the object still reports its own
    // extended type afterwards.
    OUAPAccessConfC extended(true);
    EXPECT_FALSE(extended.DecodeMessage(longer.data(), static_cast<uint32_t>(longer.size()))) << "type 2 is not type 6";
    EXPECT_EQ(extended.MessageType(), OUAP_ACCESS_CONF_EX);

    // The text announces 5 bytes but one follows, so the length byte has to be checked against
    // what was received.
    const Bytes shortText{0x04, 0, 0, 0, 1, 0, 0, 0, 2, 0x00, 0x05, 'a'};
    OUAPAuthConfC auth(false);
    EXPECT_FALSE(auth.DecodeMessage(shortText.data(), static_cast<uint32_t>(shortText.size())))
        << "a text longer than the message";
}

TEST(OUAPMessagesTest, TextsOver255BytesAreNeverSentCut) {
    // The length travels in one byte, so 255 is the longest text; 256 would wrap to 0. A refused
    // Set leaves no message that could be sent by mistake.
    const std::string longName(256, 'n');
    OUAPAccessReqC request;
    EXPECT_FALSE(request.Set(longName.c_str(), "", ""));
    EXPECT_EQ(request.Message(), nullptr);
    EXPECT_TRUE(request.Set(std::string(255, 'n').c_str(), "", ""));
    // Type, length byte with 255 characters, two empty texts and the word: 1 + 256 + 1 + 1 + 4 =
    // 263.
    EXPECT_EQ(Encoded(request).size(), 1u + 256 + 1 + 1 + 4);

    OUAPAuthReqC answer;
    // The response has the same one-byte length, in which 300 would turn into 44.
    const std::string longPassword(300, 'p');
    EXPECT_FALSE(answer.SetResponse(longPassword.data(), static_cast<uint32_t>(longPassword.size())));
    EXPECT_EQ(answer.Message(), nullptr);
}

}  // namespace
