/*
 * Pins the wire format of the RPC frames and of the sparse configuration array to exact bytes. For
 * frames, one table supplies a filled frame, an empty one of the same type and the expected bytes;
 * one test encodes, another decodes the bytes in pieces of several sizes and encodes the result
 * again. A decoder answers 0 when the frame is complete and otherwise how many bytes the current
 * field still lacks. The array tests check its layout, its sparse indexes, adding against
 * replacing decodes, and the status left by short or malformed input. Words of two bytes go out
 * high byte first throughout.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/BinaryBufferC.h"
#include "foundation/YBufferC.h"
#include "foundation/YMsgDynValueC.h"
#include "net/rpc/YMsgAnyArrayClass.h"
#include "net/rpc/YRPCCallReqFrameC.h"
#include "net/rpc/YRPCCallRespConfFrameC.h"
#include "net/rpc/YRPCCallRespFrameC.h"
#include "net/rpc/YRPCCancelReqFrameC.h"
#include "net/rpc/YRPCCodes.h"
#include "net/rpc/YRPCErrorRespFrameC.h"
#include "net/rpc/YRPCFinIndFrameC.h"
#include "net/transport/tests/TestBytes.h"

namespace {

using namespace nettest;

// Decodes as the engine does: from a buffer that grows by what arrived.
// Returns the decoder's answers, one per feed.
std::vector<int> DecodeInPieces(YRPCFrameC& frame, const Bytes& bytes, size_t piece) {
    YBufferC buffer(128, 1, 128);
    // Called once before the first feed and not between feeds, so whatever progress the frame
    // keeps has to survive from one piece to the next.
    frame.ResetDecode();
    std::vector<int> answers;
    for (size_t at = 0; at < bytes.size(); at += piece) {
        // The last piece may be shorter: 8 bytes in pieces of 3 are fed as 3, 3 and 2 and give
        // three answers.
        const size_t n = std::min(piece, bytes.size() - at);
        buffer.Write(bytes.data() + at, static_cast<unsigned>(n), 0);
        answers.push_back(frame.DecodeFrom(buffer));
    }
    return answers;
}

// Holds functions that make frames, not frames: each use needs a fresh one, and a unique_ptr
// member could not be copied out of the initializer list that fills the vector.
struct GoldenCase {
    const char* name;
    std::function<std::unique_ptr<YRPCFrameC>()> make;  // the frame with its fields set
    // Same type with no field set, so what is found in it after decoding came from the bytes.
    std::function<std::unique_ptr<YRPCFrameC>()> empty;
    Bytes bytes;
    // May be null; encoding the decoded frame again already compares its fields.
    std::function<void(const YRPCFrameC&)> check;  // fields after decoding
};

// Each frame starts with its command code, 0 to 5 in the order of the cases, and then the
// transaction id, one byte each. What follows depends on the type.
std::vector<GoldenCase> GoldenCases() {
    return {
        {"call request",
         [] {
             // Expected bytes: 00 code, 01 transaction, 03 object, 02 method, then the length word
             // 00 02 and the two parameter bytes 61 62.
             auto f = std::make_unique<YRPCCallReqFrameC>();
             f->SetTransactionId(1);
             f->objectId.Set(3);
             f->methodId.Set(2);
             f->parameters.SetData("ab", 2);
             return std::unique_ptr<YRPCFrameC>(std::move(f));
         },
         [] { return std::make_unique<YRPCCallReqFrameC>(); },
         {0x00, 0x01, 0x03, 0x02, 0x00, 0x02, 0x61, 0x62},
         [](const YRPCFrameC& frame) {
             const auto& f = static_cast<const YRPCCallReqFrameC&>(frame);
             const unsigned char* p = nullptr;
             unsigned n = 0;
             // GetData yields a pointer and a length, and the block has no terminator, so the
             // string is built from both.
             f.parameters.GetData(&p, &n);
             EXPECT_EQ(f.objectId.Get(), 3);
             EXPECT_EQ(f.methodId.Get(), 2);
             EXPECT_EQ(std::string(reinterpret_cast<const char*>(p), n), "ab");
         }},
        {"call request without parameters",
         [] {
             // Parameters left unset are still encoded, as a length word of zero, which makes the
             // shortest request six bytes.
             auto f = std::make_unique<YRPCCallReqFrameC>();
             f->SetTransactionId(7);
             f->objectId.Set(1);
             f->methodId.Set(5);
             return std::unique_ptr<YRPCFrameC>(std::move(f));
         },
         [] { return std::make_unique<YRPCCallReqFrameC>(); },
         {0x00, 0x07, 0x01, 0x05, 0x00, 0x00},
         nullptr},
        {"call response",
         [] {
             auto f = std::make_unique<YRPCCallRespFrameC>();
             f->SetTransactionId(9);
             // The length is given explicitly because a record is binary. On the wire it follows
             // the length word 00 03.
             f->record.SetData("\x01\x02\x03", 3);
             return std::unique_ptr<YRPCFrameC>(std::move(f));
         },
         [] { return std::make_unique<YRPCCallRespFrameC>(); },
         {0x01, 0x09, 0x00, 0x03, 0x01, 0x02, 0x03},
         nullptr},
        {"error with empty text",
         [] {
             auto f = std::make_unique<YRPCErrorRespFrameC>();
             f->SetTransactionId(1);
             // The text stays unset, yet its terminating zero is still sent; that is the last of
             // the five bytes.
             f->errorCode.Set(1);
             return std::unique_ptr<YRPCFrameC>(std::move(f));
         },
         [] { return std::make_unique<YRPCErrorRespFrameC>(); },
         {0x02, 0x01, 0x00, 0x01, 0x00},
         [](const YRPCFrameC& frame) {
             EXPECT_EQ(static_cast<const YRPCErrorRespFrameC&>(frame).GetErrorCode(), 1);
         }},
        {"error with text and negative code",
         [] {
             auto f = std::make_unique<YRPCErrorRespFrameC>();
             f->SetTransactionId(4);
             // Set as an unsigned word but read back as signed: 0xFFFE is 65534, and 65534 - 65536
             // = -2. The text after it has no length word and ends at its zero byte.
             f->errorCode.Set(0xFFFE);
             f->text.Set("no");
             return std::unique_ptr<YRPCFrameC>(std::move(f));
         },
         [] { return std::make_unique<YRPCErrorRespFrameC>(); },
         {0x02, 0x04, 0xFF, 0xFE, 'n', 'o', 0x00},
         [](const YRPCFrameC& frame) {
             const auto& f = static_cast<const YRPCErrorRespFrameC&>(frame);
             EXPECT_EQ(f.GetErrorCode(), -2);
             EXPECT_STREQ(f.text.Get().CStr(), "no");
         }},
        {"fin",
         [] {
             auto f = std::make_unique<YRPCFinIndFrameC>();
             f->SetTransactionId(1);
             return std::unique_ptr<YRPCFrameC>(std::move(f));
         },
         [] { return std::make_unique<YRPCFinIndFrameC>(); },
         {0x03, 0x01},
         nullptr},
        {"cancel",
         [] {
             auto f = std::make_unique<YRPCCancelReqFrameC>();
             // 254 goes out as FE, so the id uses the byte as unsigned.
             f->SetTransactionId(254);
             return std::unique_ptr<YRPCFrameC>(std::move(f));
         },
         [] { return std::make_unique<YRPCCancelReqFrameC>(); },
         {0x04, 0xFE},
         nullptr},
        {"call response confirmation",
         [] {
             auto f = std::make_unique<YRPCCallRespConfFrameC>();
             f->SetTransactionId(0);
             return std::unique_ptr<YRPCFrameC>(std::move(f));
         },
         [] { return std::make_unique<YRPCCallRespConfFrameC>(); },
         {0x05, 0x00},
         nullptr},
    };
}

TEST(YRPCFrames, EncodeToGoldenBytes) {
    for (const GoldenCase& c : GoldenCases()) EXPECT_EQ(Encoded(*c.make()), c.bytes) << c.name;
}

TEST(YRPCFrames, DecodeWholeAndByteByByteAlike) {
    for (const GoldenCase& c : GoldenCases()) {
        // Whole, single bytes, and threes, which cut across fields: the first request arrives as
        // 00 01 03, then 02 00 02, then 61 62, so its parameters come apart from their length.
        for (size_t piece : {c.bytes.size(), size_t{1}, size_t{3}}) {
            auto frame = c.empty();
            const std::vector<int> answers = DecodeInPieces(*frame, c.bytes, piece);
            ASSERT_FALSE(answers.empty());
            EXPECT_EQ(answers.back(), 0) << c.name << " piece " << piece;
            // An earlier 0 would mean the frame was taken as complete too soon, and a negative
            // answer that a good frame was rejected.
            for (size_t i = 0; i + 1 < answers.size(); ++i) EXPECT_GT(answers[i], 0) << c.name << " piece " << piece;
            EXPECT_EQ(Encoded(*frame), c.bytes) << c.name << " piece " << piece;
            EXPECT_EQ(frame->GetCode(), c.bytes[0]) << c.name;
            if (c.check) c.check(*frame);
        }
    }
}

// The decoder names exactly what the first incomplete field lacks.
TEST(YRPCFrames, MissingCountsNameTheIncompleteField) {
    struct Step {
        Bytes have;
        int missing;
    };
    // The answer covers one field, not the rest of the frame, because later lengths are not known
    // yet: after the code byte alone it is 1. In the last step the block length is 5 and two bytes
    // are there, so 5 - 2 = 3 are missing.
    const Step steps[] = {
        {{0x00}, 1},                                // transaction id
        {{0x00, 0x01, 0x03, 0x02}, 2},              // the length word
        {{0x00, 0x01, 0x03, 0x02, 0x00}, 1},        // the rest of the length word
        {{0x00, 0x01, 0x03, 0x02, 0x00, 0x05}, 5},  // the whole block
        {{0x00, 0x01, 0x03, 0x02, 0x00, 0x05, 'a', 'b'}, 3},
    };
    for (const Step& s : steps) {
        YRPCCallReqFrameC frame;
        YBufferC buffer(128, 1, 128);
        buffer.Write(s.have.data(), static_cast<unsigned>(s.have.size()), 0);
        EXPECT_EQ(frame.DecodeFrom(buffer), s.missing) << s.have.size() << " bytes";
    }
    YRPCErrorRespFrameC error;
    const Bytes text = {0x02, 0x01, 0x00, 0x01, 'x', 'y'};
    YBufferC buffer(128, 1, 128);
    buffer.Write(text.data(), static_cast<unsigned>(text.size()), 0);
    EXPECT_EQ(error.DecodeFrom(buffer), 1) << "a text waits for its terminator one byte at a time";
}

TEST(YRPCFrames, NameFunctions) {
    struct Case {
        const char* (*name)(unsigned);
        unsigned code;
        const char* text;
    };
    const char* const kOut = "Error:variable out of range";
    // The cases sit on both sides of a range's end, such as command codes 5 and 6 or error codes 6
    // and 7. Result kinds start at 1, so 0 is outside as well. The largest unsigned value makes
    // sure that a huge code is not used as an index.
    const Case cases[] = {
        {CommandCodeName, 0, "COMMAND_CALL_REQ"},     {CommandCodeName, 4, "COMMAND_CANCELL_REQ"},
        {CommandCodeName, 5, "COMMAND_CALL_RESP_CONF"}, {CommandCodeName, 6, kOut},
        {ErrorCodeName, 0, "ERROR_Ok"},               {ErrorCodeName, 6, "ERROR_InitializationFailed"},
        {ErrorCodeName, 7, kOut},                     {ResultKindName, 0, kOut},
        {ResultKindName, 1, "RES_Record"},            {ResultKindName, 3, "RES_Fin"},
        {ResultKindName, 4, kOut},                    {HandlerErrorName, 2, "TERROR_ToMuchSessions"},
        {HandlerErrorName, 4, "TERROR_HandlerExecutionFailed"}, {HandlerErrorName, 5, kOut},
        {HandlerErrorName, 0xFFFFFFFFu, kOut},
    };
    for (const Case& c : cases) EXPECT_STREQ(c.name(c.code), c.text) << c.code;
}

// ---- the sparse array that carries the configuration ----

using ValueArray = YMsgAnyArrayClass<YMsgDynValueC>;

TEST(YMsgAnyArrayClass, EmptyArrayEncodesAsLengthTwoCountZero) {
    ValueArray array;
    // The length word counts what follows it but not itself; with no entries that is just the
    // count word, hence 2.
    EXPECT_EQ(Encoded(array), (Bytes{0x00, 0x02, 0x00, 0x00}));
    ValueArray back;
    const Bytes bytes = {0x00, 0x02, 0x00, 0x00};
    EXPECT_TRUE(back.Decode(bytes.data(), 4));
    EXPECT_EQ(back.Count(), 0);
}

TEST(YMsgAnyArrayClass, ConfigurationGoldenBytes) {
    ValueArray config;
    // Passing true creates the element; without it, At returns null for an index that is not held.
    ASSERT_TRUE(config.At(0, true)->SetInteger(1, 0));
    // Length 00 0C is 12: 2 for the count, 2 for the index and 8 for the element. The element's
    // own length word 00 08, unlike the array's, includes itself.
    const Bytes expected = {0x00, 0x0C, 0x00, 0x01, 0x00, 0x00, 0x00, 0x08, 0x0B, 0x00, 0x00, 0x00, 0x00, 0x01};
    EXPECT_EQ(Encoded(config), expected);
    ValueArray back;
    ASSERT_TRUE(back.Decode(expected.data(), static_cast<int>(expected.size())));
    ASSERT_NE(back.At(0), nullptr);
    EXPECT_EQ(back.At(0)->GetInteger(), 1u);
}

TEST(YMsgAnyArrayClass, SparseIndexesRoundTrip) {
    ValueArray array;
    array.At(0, true)->SetInteger(7, 0);
    array.At(5, true)->SetInteger(9, 0);
    const Bytes bytes = Encoded(array);
    // 4 bytes for the length and count words, then an index word and an 8-byte element for each of
    // two entries: 24 in all. The gap between 0 and 5 costs nothing.
    ASSERT_EQ(bytes.size(), 4u + 2 * (2 + 8));
    EXPECT_EQ(bytes[3], 2) << "count";
    ValueArray back;
    ASSERT_TRUE(back.Decode(bytes.data(), static_cast<int>(bytes.size())));
    EXPECT_EQ(back.Count(), 2);
    // Skipped indexes come back as absent, not as elements with a zero value.
    for (int i = 1; i < 5; ++i) EXPECT_EQ(back.At(i), nullptr) << i;
    EXPECT_EQ(back.At(5)->GetInteger(), 9u);
    ValueArray copy;
    // Index 3 is not in the source, so it would show up in the encoding if Assign merged instead
    // of replacing.
    copy.At(3, true)->SetInteger(1, 0);
    ASSERT_TRUE(copy.Assign(back));
    EXPECT_EQ(Encoded(copy), bytes) << "assignment drops what was there";
}

// A reused row: only the indexes of the message decoded last remain.
TEST(YMsgAnyArrayClass, ReplacingDecodeKeepsOnlyTheIndexesDecoded) {
    // The first array holds 0, 3 and 5, the second 1 and 5. Added together they make 0, 1, 3 and
    // 5, hence the count of 4; in replacing mode only the latest set may remain.
    ValueArray first;
    first.At(0, true)->SetInteger(7, 0);
    first.At(3, true)->SetInteger(1, 0);
    first.At(5, true)->SetInteger(9, 0);
    ValueArray second;
    second.At(1, true)->SetInteger(2, 0);
    second.At(5, true)->SetInteger(8, 0);
    const Bytes wide = Encoded(first);
    const Bytes narrow = Encoded(second);

    ValueArray adding;
    ASSERT_TRUE(adding.Decode(wide.data(), static_cast<int>(wide.size())));
    ASSERT_TRUE(adding.Decode(narrow.data(), static_cast<int>(narrow.size())));
    EXPECT_EQ(adding.Count(), 4) << "by default a decode adds to what is held";

    ValueArray row;
    row.SetDecodeReplaces(true);
    ASSERT_TRUE(row.Decode(wide.data(), static_cast<int>(wide.size())));
    ASSERT_TRUE(row.Decode(narrow.data(), static_cast<int>(narrow.size())));
    EXPECT_EQ(Encoded(row), narrow);
    // Going back to the wider message checks that indexes dropped by the narrow one can be filled
    // again.
    ASSERT_TRUE(row.Decode(wide.data(), static_cast<int>(wide.size())));
    EXPECT_EQ(Encoded(row), wide);
    // A message with no entries must clear the row too, not leave it as it was.
    const Bytes empty = {0x00, 0x02, 0x00, 0x00};
    ASSERT_TRUE(row.Decode(empty.data(), 4));
    EXPECT_EQ(row.Count(), 0);
}

TEST(YMsgAnyArrayClass, ShortAndMalformedInput) {
    struct Case {
        Bytes bytes;
        int available;
        int status;
    };
    // A positive status is the number of bytes still missing: length 00 0A means 2 + 10 = 12 in
    // all, and with 5 there 7 are lacking. The rows with -1 have all the bytes their length word
    // asks for, so more data could not help them. Indexes must rise strictly, which rules out both
    // the repeated and the falling one.
    const Case cases[] = {
        {{0x00}, 1, 1},
        {{0x00, 0x0A, 0x00, 0x00, 0x00}, 5, 7},
        {{0x00, 0x01, 0x00}, 3, -1},                                   // length below the count word
        {{0x00, 0x06, 0x00, 0x02, 0x00, 0x00, 0x00, 0x04}, 8, -1},     // second entry beyond the length
        {{0x00, 0x06, 0x00, 0x01, 0x00, 0x00, 0x00, 0x09}, 8, -1},     // element longer than the array
        {{0x00, 0x06, 0x00, 0x00, 0xAA, 0xBB, 0xCC, 0xDD}, 8, -1},     // bytes beyond the entries
        {{0x00, 0x0E, 0x00, 0x02, 0x00, 0x00, 0x00, 0x04, 0x0B, 0x00,  // index 0 twice
          0x00, 0x00, 0x00, 0x04, 0x0B, 0x00}, 16, -1},
        {{0x00, 0x0E, 0x00, 0x02, 0x00, 0x05, 0x00, 0x04, 0x0B, 0x00,  // index 5, then 0
          0x00, 0x00, 0x00, 0x04, 0x0B, 0x00}, 16, -1},
    };
    for (const Case& c : cases) {
        ValueArray array;
        EXPECT_FALSE(array.Decode(c.bytes.data(), c.available)) << c.bytes.size();
        // Decode returns false for short and malformed input alike, so a caller needs the status
        // to choose between waiting for more and giving up.
        EXPECT_EQ(array.Status(), c.status) << c.bytes.size();
    }
}

}  // namespace
