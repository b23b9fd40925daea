#include "foundation/YMsgStructClass.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/BinaryBufferC.h"
#include "foundation/StringC.h"
#include "foundation/Trace.h"
#include "foundation/YBufferC.h"
#include "foundation/YMsgArrayClass.h"
#include "foundation/YMsgCStringClass.h"
#include "foundation/YMsgStringClass.h"
#include "foundation/YMsgUInt32Class.h"
#include "foundation/YMsgUInt8Class.h"

namespace {

// A code-14 and a code-9 field, as a frame would hold them.
struct Frame : YMsgStructClass {
    Frame() {
        AddField(&code);
        AddField(&name);
    }
    YMsgUInt8Class code;
    YMsgStringClass name;
};

class TraceCapture {
public:
    TraceCapture() {
        SetTraceWriter([this](std::string_view line) { lines.emplace_back(line); });
        DebugStreamC::Enable(1);
        SetDebugLevelMask(5, TRACE_MASK_YMSG);
        lines.clear();
    }
    ~TraceCapture() {
        DebugStreamC::Enable(0);
        SetDebugLevelMask(0, TRACE_MASK_DEFAULT);
        SetTraceWriter(nullptr);
    }
    std::vector<std::string> lines;
};

const unsigned char kWire[] = {0x07, 0x00, 0x02, 'a', 'b'};

}  // namespace

TEST(YMsgStructClass, EncodesFieldsBackToBackWithTraces) {
    TraceCapture trace;
    Frame frame;
    frame.code.Set(7);
    frame.name.Set("ab");
    ASSERT_NE(frame.Message(), nullptr);
    EXPECT_EQ(std::vector<unsigned char>(frame.Message(), frame.Message() + frame.Size()),
              std::vector<unsigned char>(std::begin(kWire), std::end(kWire)));
    std::vector<std::string> expected = {
        "YMsgStructClass::Message buffer allocated length = 5\n",
        "YMsgStructClass::Message append to buffer 1 bytes\n",
        "YMsgStructClass::Message append to buffer 4 bytes\n",
    };
    EXPECT_EQ(std::vector<std::string>(trace.lines.begin(), trace.lines.begin() + 3), expected);
}

TEST(YMsgStructClass, AddFieldRefusesNull) {
    YMsgStructClass empty;
    EXPECT_FALSE(empty.AddField(nullptr));
    EXPECT_EQ(empty.FieldCount(), 0);
    EXPECT_EQ(empty.Size(), 0);
    EXPECT_EQ(empty.Message(), nullptr);
}

// The input grows to 1, 3 and 5 bytes: first the string's length is missing,
// then its characters, then the frame is whole.
TEST(YMsgStructClass, ResumableDecodeFromYBuffer) {
    YBufferC stream(64, 0, 0);
    Frame frame;
    const int expected[] = {2, 2, 0};
    const unsigned grown[] = {1, 3, 5};
    unsigned written = 0;
    for (int step = 0; step < 3; ++step) {
        stream.Write(kWire + written, grown[step] - written, 0);
        written = grown[step];
        EXPECT_EQ(frame.DecodeFrom(stream), expected[step]) << grown[step];
        EXPECT_EQ(stream.Count(), written);
    }
    EXPECT_EQ(frame.code.Get(), 7);
    EXPECT_STREQ(frame.name.Get().CStr(), "ab");
    EXPECT_EQ(frame.DecodeFrom(stream), 0);  // stays complete
    EXPECT_EQ(stream.Discard(frame.Size()), 0u);

    // The next frame starts over only after ResetDecode.
    const unsigned char next[] = {0x09, 0x00, 0x01, 'z'};
    stream.Write(next, sizeof next, 0);
    frame.ResetDecode();
    EXPECT_EQ(frame.DecodeFrom(stream), 0);
    EXPECT_EQ(frame.code.Get(), 9);
    EXPECT_STREQ(frame.name.Get().CStr(), "z");
}

TEST(YMsgStructClass, ResumableDecodeFromBinaryBuffer) {
    struct Pair : YMsgStructClass {
        Pair() {
            AddField(&small);
            AddField(&big);
        }
        YMsgUInt8Class small;
        YMsgUInt32Class big;
    } pair;
    const unsigned char wire[] = {0x01, 0x00, 0x00, 0x01, 0x02};
    const int expected[] = {1, 4, 3, 2, 1, 0};
    for (unsigned len = 0; len <= sizeof wire; ++len) {
        BinaryBufferC in(wire, len);
        EXPECT_EQ(pair.DecodeFrom(in), expected[len]) << len;
    }
    EXPECT_EQ(pair.big.Get(), 0x102u);
}

TEST(YMsgStructClass, ResumableDecodeReportsUndecodableField) {
    YMsgStructClass frame;
    YMsgArrayClass first;
    frame.AddField(&first);
    // A field that fails without naming a count gives -1.
    struct Broken : YMsgUInt8Class {
        bool Decode(const void*, int) override { return Fail(0); }
    } broken;
    frame.AddField(&broken);
    BinaryBufferC in("\x00\x00\x05", 3);
    EXPECT_EQ(frame.DecodeFrom(in), -1);
    EXPECT_EQ(frame.Status(), -1);
}

// The one-shot decode goes on after a failed field, at the same position.
TEST(YMsgStructClass, DecodeTriesNextFieldAtSamePosition) {
    TraceCapture trace;
    YMsgStructClass frame;
    YMsgCStringClass text;
    YMsgUInt8Class byte;
    frame.AddField(&text);
    frame.AddField(&byte);
    EXPECT_FALSE(frame.Decode("ab", 2));
    EXPECT_EQ(frame.Status(), 1);
    EXPECT_EQ(byte.Get(), 'a');
    ASSERT_EQ(trace.lines.size(), 1u);
    EXPECT_EQ(trace.lines[0], "decode failed for 0\n");

    EXPECT_TRUE(frame.Decode("ab\0c", 4));
    EXPECT_EQ(byte.Get(), 'c');
}

// A length-prefixed string holding a NUL keeps the text before it, and the
// structure still moves on by the bytes on the wire.
TEST(YMsgStructClass, StringWithNulInsideKeepsTheWireLength) {
    YMsgStructClass frame;
    YMsgStringClass text;
    YMsgUInt8Class byte;
    frame.AddField(&text);
    frame.AddField(&byte);
    BinaryBufferC in("\x00\x03" "a\0b" "\x07", 6);
    EXPECT_EQ(frame.DecodeFrom(in), 0);
    EXPECT_STREQ(text.Get().CStr(), "a");
    EXPECT_EQ(byte.Get(), 7);
    EXPECT_EQ(frame.Size(), 6);
}

// Sizes are computed wide: 70,000 bytes of fields do not fit a 16-bit size.
TEST(YMsgStructClass, SeventyThousandBytesFailToEncode) {
    std::vector<unsigned char> data(35000, 0x5A);
    YMsgArrayClass a, b;
    a.SetData(data.data(), 35000);
    b.SetData(data.data(), 35000);
    YMsgStructClass frame;
    frame.AddField(&a);
    frame.AddField(&b);
    EXPECT_EQ(frame.WideSize(), 70004u);
    EXPECT_EQ(frame.Size(), 0);
    EXPECT_EQ(frame.Message(), nullptr);
    StringC text;
    EXPECT_STREQ(frame.ToString(text).CStr(), "");

    // Received, such a structure cannot be taken from the stream either.
    std::vector<unsigned char> wire;
    for (int i = 0; i < 2; ++i) {
        wire.push_back(0x88);
        wire.push_back(0xB8);
        wire.insert(wire.end(), data.begin(), data.end());
    }
    BinaryBufferC in(wire.data(), static_cast<unsigned>(wire.size()));
    EXPECT_EQ(frame.DecodeFrom(in), -1);
    EXPECT_FALSE(frame.Decode(wire.data(), static_cast<int>(wire.size())));
}
