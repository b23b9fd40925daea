/*
 * Pins the byte layout and checksums of the handshake and data frames, and the way they are
 * decoded. A frame is filled, given a key if one is wanted, has its checksum computed and is then
 * encoded for comparison with fixed hex strings. Decoding is checked with changed, partial and
 * oversized input. The order of calls matters, because computing and checking both alter the
 * checksum stored in the frame.
 */
#include <gtest/gtest.h>

#include <vector>

#include "AbcKey.h"
#include "foundation/BinaryBufferC.h"
#include "foundation/YBufferC.h"
#include "net/secure/YSSAutomatonTable.h"
#include "net/secure/YSSConnectIndFrameC.h"
#include "net/secure/YSSConnectReqFrameC.h"
#include "net/secure/YSSDataPacketFrameC.h"
#include "net/secure/YSSFrameFactory.h"
#include "net/secure/YSSOptionsOkExFrameC.h"
#include "net/secure/YSSOptionsReqFrameC.h"
#include "net/secure/YSSRsaTestOkFrameC.h"
#include "net/secure/YSSStreamReqFrameC.h"
#include "net/secure/YSSStreamTestFrameC.h"
#include "net/transport/tests/TestBytes.h"

using namespace nettest;
using yss_test::AbcKey;

TEST(YSSFrames, ConnectIndicationWithoutAKeyChecksItsRandomValue) {
    YSSConnectIndFrameC frame;
    frame.RandomValue().Set(0x01020304);
    // The code 00 comes first, then the random value with its high byte first, then two checksum
    // bytes that stay zero until ComputeCRC runs.
    EXPECT_EQ(Encoded(frame), Hex("00010203040000"));
    frame.ComputeCRC();
    EXPECT_EQ(Encoded(frame), Hex("00010203040d03"));
    EXPECT_TRUE(frame.CheckCRC());
}

TEST(YSSFrames, KeyedChecksumsSitWhereEachFrameKeepsIt) {
    struct Case {
        const char* name;
        std::unique_ptr<YSSFrameC> frame;
        const char* golden;
    };
    std::vector<Case> cases;
    {
        auto f = std::make_unique<YSSConnectIndFrameC>();
        f->RandomValue().Set(0x01020304);
        cases.push_back({"CONNECTCIND", std::move(f), "0001020304c5f2"});
    }
    {
        auto f = std::make_unique<YSSOptionsReqFrameC>();
        f->MaxDataSize().Set(8192);
        f->ParametersWord().Set(0x46);
        // 8192 is 0x2000, so the bytes read 04, 00002000, 46 and the checksum c217: the parameters
        // take one byte on the wire.
        cases.push_back({"OPTIONSREQ", std::move(f), "040000200046c217"});
    }
    {
        auto f = std::make_unique<YSSOptionsOkExFrameC>();
        f->MaxDataSize().Set(8192);
        f->ParametersWord().Set(0x46);
        // The same fields as in OPTIONSREQ, but here the checksum 904e stands directly after the
        // code instead of at the end.
        cases.push_back({"OPTIONSOK_EX", std::move(f), "0f904e0000200046"});
    }
    cases.push_back({"RSATESTOK", std::make_unique<YSSRsaTestOkFrameC>(), "098856"});
    cases.push_back({"STREAMTEST empty", std::make_unique<YSSStreamTestFrameC>(), "0cb76900000000"});
    {
        auto f = std::make_unique<YSSStreamReqFrameC>();
        f->InitString().SetData("\x01\x02\x03", 3);
        cases.push_back({"STREAMREQ", std::move(f), "0a296b0003010203"});
    }
    {
        auto f = std::make_unique<YSSDataPacketFrameC>();
        f->Data().SetData("hi", 2);
        cases.push_back({"DATAPACKET", std::move(f), "0e000268698c60"});
    }
    for (Case& c : cases) {
        // The key must be set before computing, since it changes the result: RSATESTOK ends in
        // 8856 with this key and in 9129 without one.
        c.frame->SetKey(AbcKey());
        c.frame->ComputeCRC();
        // Encoded before the check on purpose of order: CheckCRC leaves the stored checksum 0, so
        // encoding afterwards would not give the golden bytes.
        EXPECT_EQ(Encoded(*c.frame), Hex(c.golden)) << c.name;
        EXPECT_TRUE(c.frame->CheckCRC()) << c.name;
    }
}

// Frames whose bytes nothing else pins: without a key, and with the key 00..0F.
TEST(YSSFrames, ChecksumsWithoutAKeyAndWithASequentialKey) {
    static uint8_t sequential[16];
    for (int i = 0; i < 16; ++i) sequential[i] = static_cast<uint8_t>(i);
    struct Case {
        const char* name;
        std::unique_ptr<YSSFrameC> frame;
        const uint8_t* key;
        const char* golden;
    };
    std::vector<Case> cases;
    cases.push_back({"STREAMTEST empty, no key", std::make_unique<YSSStreamTestFrameC>(), nullptr, "0c8b2b00000000"});
    cases.push_back({"RSATESTOK, no key", std::make_unique<YSSRsaTestOkFrameC>(), nullptr, "099129"});
    {
        auto f = std::make_unique<YSSConnectReqFrameC>();
        f->SessionId().Set(0x11223344);
        cases.push_back({"CONNECTREQ, key 00..0F", std::move(f), sequential, "0111223344a4c3"});
    }
    for (Case& c : cases) {
        if (c.key != nullptr) c.frame->SetKey(c.key);
        c.frame->ComputeCRC();
        EXPECT_EQ(Encoded(*c.frame), Hex(c.golden)) << c.name;
    }
}

TEST(YSSFrames, EmptyFramesHaveTheirFixedSizes) {
    // Indexed by frame code, with variable fields empty. Code 14, the data packet, has 1 code
    // byte, 2 length bytes, no data and 2 checksum bytes, which makes 5. A new frame code needs
    // its entry here, as a missing one would count as 0.
    const int sizes[YFC_COUNT] = {7, 7, 7, 7, 8, 7, 7, 7, 5, 3, 5, 5, 7, 3, 5, 8};
    for (unsigned code = 0; code < YFC_COUNT; ++code) {
        std::unique_ptr<YSSFrameC> frame = CreateYSSFrame(code);
        ASSERT_TRUE(frame) << code;
        EXPECT_EQ(frame->Code(), code);
        EXPECT_EQ(frame->EncodedLength(), sizes[code]) << YSSFrameName(code);
    }
    // 16 is the first code past the table: the factory returns null and the name lookup a fixed
    // text.
    EXPECT_FALSE(CreateYSSFrame(16));
    EXPECT_STREQ(YSSFrameName(16), "Error:variable out of range");
}

TEST(YSSFrames, ChangedByteOrOtherKeyFailsTheCheck) {
    uint8_t otherKey[16] = {1};
    YSSConnectIndFrameC sent;
    sent.RandomValue().Set(0xCAFEBABE);
    sent.SetKey(AbcKey());
    sent.ComputeCRC();
    Bytes wire = Encoded(sent);
    for (size_t i = 0; i < wire.size(); ++i) {
        Bytes flipped = wire;
        // Flips one bit in each byte in turn. For byte 0 this turns code 00 into 10, which still
        // decodes, so it is the checksum that catches it.
        flipped[i] ^= 0x10;
        YSSConnectIndFrameC received;
        BinaryBufferC in(flipped.data(), static_cast<unsigned>(flipped.size()));
        ASSERT_EQ(received.DecodeFrom(in), 0);
        received.SetKey(AbcKey());
        EXPECT_FALSE(received.CheckCRC()) << "byte " << i;
    }
    YSSConnectIndFrameC received;
    BinaryBufferC in(wire.data(), static_cast<unsigned>(wire.size()));
    ASSERT_EQ(received.DecodeFrom(in), 0);
    received.SetKey(otherKey);
    EXPECT_FALSE(received.CheckCRC());
    received.SetKey(AbcKey());
    // A check changes the stored checksum, so the sent value is put back before the same frame is
    // checked again with the right key.
    received.SetCRC(sent.GetCRC());
    EXPECT_TRUE(received.CheckCRC());
    EXPECT_EQ(received.GetCRC(), 0);  // left 0 after the check
}

TEST(YSSFrames, PiecesDecodeOnlyWhenCompleteWithoutConsuming) {
    YSSDataPacketFrameC sent;
    sent.Data().SetData("payload", 7);
    sent.SetKey(AbcKey());
    sent.ComputeCRC();
    const Bytes wire = Encoded(sent);
    YBufferC buffer(64, 1, 16);
    YSSDataPacketFrameC received;
    // Stops one byte short: the wire form is 1 + 2 + 7 + 2 = 12 bytes, so 11 prefixes are tried. A
    // positive result means more bytes are needed, 0 a whole frame and a negative one a frame that
    // cannot be decoded.
    for (size_t i = 0; i + 1 < wire.size(); ++i) {
        buffer.Write(&wire[i], 1, 0);
        EXPECT_GT(received.DecodeFrom(buffer), 0) << "after " << i + 1 << " bytes";
        EXPECT_EQ(buffer.Count(), i + 1);
    }
    buffer.Write(&wire.back(), 1, 0);
    ASSERT_EQ(received.DecodeFrom(buffer), 0);
    // Even a successful decode leaves the bytes in the buffer; the caller has to remove
    // EncodedLength() bytes itself.
    EXPECT_EQ(buffer.Count(), wire.size());
    EXPECT_EQ(received.EncodedLength(), wire.size());
    received.SetKey(AbcKey());
    EXPECT_TRUE(received.CheckCRC());
}

TEST(YSSFrames, ComputingTwiceWithoutResetGivesAnotherValue) {
    YSSRsaTestOkFrameC frame;
    frame.SetKey(AbcKey());
    frame.ComputeCRC();
    const uint16_t first = frame.GetCRC();
    frame.ComputeCRC();
    // Nothing but the stored checksum changed between the two calls, so the second result depends
    // on the first. Code that fills a frame must therefore not compute twice.
    EXPECT_NE(frame.GetCRC(), first);
}

TEST(YSSFrames, FrameLongerThan65535BytesDoesNotDecode) {
    // A key frame whose two arrays together pass the 16-bit frame size.
    Bytes wire = {6, 0xFF, 0xFF};
    wire.resize(3 + 65535, 0xAB);
    wire.push_back(0xFF);
    wire.push_back(0xFF);
    wire.resize(wire.size() + 65535, 0xCD);
    wire.push_back(0);
    wire.push_back(0);
    std::unique_ptr<YSSFrameC> frame = CreateYSSFrame(YFC_RSAREQ);
    BinaryBufferC in(wire.data(), static_cast<unsigned>(wire.size()));
    // Each array length of 65535 fits its own 16-bit field, but the whole comes to 1 + 2 + 65535 +
    // 2 + 65535 + 2 = 131077 bytes. The result must be negative, because a positive one would make
    // a reader wait for more data.
    EXPECT_LT(frame->DecodeFrom(in), 0);
}

TEST(YSSFrames, DisconnectReasonsMapToErrors) {
    struct Case {
        int32_t reason;
        uint32_t error;
    } cases[] = {{0, YSSE_DISCONNECT}, {1, YSSE_INVALID_OPTIONS}, {2, YSSE_INVALID_CERTYFICATE}, {5, YSSE_INVALID_STREAM_KEY},
                 {7, YSSE_CONNECT_ERROR}, {8, YSSE_UKNOWN}, {-1, YSSE_UKNOWN}, {static_cast<int32_t>(0x80000000u), YSSE_UKNOWN}};
    // The reason is signed, so -1 and the lowest 32-bit value are tried as well as 8; these must
    // fall back to YSSE_UKNOWN.
    for (const Case& c : cases) EXPECT_EQ(DisconnectReasonToError(c.reason), c.error) << c.reason;
}
