/*
 * Tests a value of variable type held as its wire bytes: two bytes of total length with the high
 * byte first, a type code, a flag and then the value itself. SetValue wraps a typed field, and
 * GetValue unpacks it into a field with the same code. GetInteger and GetString read several codes
 * and give 0 or an empty text when the type does not suit. Small templates build the values that
 * the tests take apart.
 */
#include "foundation/YMsgDynValueC.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/StringC.h"
#include "foundation/Trace.h"
#include "foundation/YMsgArrayClass.h"
#include "foundation/YMsgBufferClass.h"
#include "foundation/YMsgCStringClass.h"
#include "foundation/YMsgOctetStringClass.h"
#include "foundation/YMsgShortOctetStringClass.h"
#include "foundation/YMsgStringClass.h"
#include "foundation/YMsgStringLEClass.h"
#include "foundation/YMsgUInt16Class.h"
#include "foundation/YMsgUInt16LEClass.h"
#include "foundation/YMsgUInt32Class.h"
#include "foundation/YMsgUInt32LEClass.h"
#include "foundation/YMsgUInt8Class.h"

namespace {

// The characters are copied into the result before text goes.
std::string Hex(const YMsgClass& field) {
    StringC text;
    return field.ToString(text).CStr();
}

// Wraps a number in a field of type F with flag 0; the two helpers below do the same for text and
// for raw bytes.
template <class F>
YMsgDynValueC Holding(unsigned value) {
    F field;
    field.Set(value);
    YMsgDynValueC dyn;
    dyn.SetValue(field, 0);
    return dyn;
}

template <class F>
YMsgDynValueC HoldingText(const char* text) {
    F field;
    field.Set(text);
    YMsgDynValueC dyn;
    dyn.SetValue(field, 0);
    return dyn;
}

template <class F>
YMsgDynValueC HoldingBytes(const char* data, unsigned len) {
    F field;
    field.SetData(data, len);
    YMsgDynValueC dyn;
    dyn.SetValue(field, 0);
    return dyn;
}

}  // namespace

TEST(YMsgDynValueC, IntegerFiveWithFlag) {
    YMsgDynValueC dyn;
    ASSERT_TRUE(dyn.SetInteger(5, 0));
    // Total 8 is the header of 4 plus 4 bytes of number; 0b is type code 11.
    EXPECT_EQ(Hex(dyn), "00 08 0b 00 00 00 00 05");
    EXPECT_EQ(dyn.GetInteger(), 5u);
    EXPECT_STREQ(dyn.GetString().CStr(), "");
    EXPECT_EQ(dyn.ValueType(), 11);

    ASSERT_TRUE(dyn.SetInteger(0x01020304, 0x7F));
    EXPECT_EQ(Hex(dyn), "00 08 0b 7f 01 02 03 04");
    EXPECT_EQ(dyn.Flag(), 0x7F);
}

TEST(YMsgDynValueC, GetIntegerOfEveryIntegerCode) {
    struct Case { YMsgDynValueC dyn; unsigned value; };
    // Little-endian and big-endian fields give back the same number that was set. The text 12 is
    // not parsed and yields 0.
    Case cases[] = {
        {Holding<YMsgUInt32LEClass>(0x11223344), 0x11223344},
        {Holding<YMsgUInt32Class>(0xFFFFFFFF), 0xFFFFFFFF},
        {Holding<YMsgUInt16LEClass>(0xBEEF), 0xBEEF},
        {Holding<YMsgUInt16Class>(0x8001), 0x8001},
        {Holding<YMsgUInt8Class>(0xF0), 0xF0},
        {HoldingText<YMsgStringClass>("12"), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.dyn.GetInteger(), c.value) << c.dyn.ValueType();
}

TEST(YMsgDynValueC, GetStringOfEveryStringCode) {
    EXPECT_STREQ(HoldingText<YMsgCStringClass>("c").GetString().CStr(), "c");
    EXPECT_STREQ(HoldingText<YMsgStringLEClass>("le").GetString().CStr(), "le");
    EXPECT_STREQ(HoldingText<YMsgStringClass>("be").GetString().CStr(), "be");
    // Total 8, code 9, flag 0, then the string's own length 2 and its two characters.
    EXPECT_EQ(Hex(HoldingText<YMsgStringClass>("be")), "00 08 09 00 00 02 62 65");
    EXPECT_STREQ(Holding<YMsgUInt8Class>(1).GetString().CStr(), "");
}

TEST(YMsgDynValueC, ToBufferOfArraysOnly) {
    EXPECT_EQ(HoldingBytes<YMsgOctetStringClass>("ab", 2).ToBuffer(), BinaryBufferC("ab", 2));
    EXPECT_EQ(HoldingBytes<YMsgShortOctetStringClass>("cd", 2).ToBuffer(), BinaryBufferC("cd", 2));
    EXPECT_EQ(HoldingBytes<YMsgArrayClass>("ef", 2).ToBuffer(), BinaryBufferC("ef", 2));

    std::vector<std::string> lines;
    SetTraceWriter([&](std::string_view line) { lines.emplace_back(line); });
    DebugStreamC::Enable(1);
    SetDebugLevelMask(0, TRACE_MASK_YMSG);
    // Drops the line that SetDebugLevelMask wrote about itself.
    lines.clear();
    EXPECT_EQ(Holding<YMsgUInt8Class>(1).ToBuffer().Length(), 0u);
    // Tracing goes off first, or setting the mask would add a second line. The writer refers to
    // the local lines, so it must be removed as well.
    DebugStreamC::Enable(0);
    SetDebugLevelMask(0, TRACE_MASK_DEFAULT);
    SetTraceWriter(nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "ERROR in  YMsgDynValueC::ToBuffer\n");
}

TEST(YMsgDynValueC, GetValueNeedsTheSameCode) {
    YMsgDynValueC dyn = HoldingText<YMsgStringClass>("xy");
    YMsgStringLEClass other;
    EXPECT_FALSE(dyn.GetValue(other));
    YMsgStringClass same;
    ASSERT_TRUE(dyn.GetValue(same));
    EXPECT_STREQ(same.Get().CStr(), "xy");

    YMsgDynValueC empty;
    EXPECT_FALSE(empty.GetValue(same));
    EXPECT_EQ(empty.Size(), 0);
    EXPECT_EQ(empty.Message(), nullptr);
}

TEST(YMsgDynValueC, ArrayBytesAreReadInPlace) {
    YMsgArrayClass octets;
    ASSERT_TRUE(octets.SetData("abc", 3));
    YMsgDynValueC dyn;
    ASSERT_TRUE(dyn.SetValue(octets, 2));
    const unsigned char* data = nullptr;
    unsigned length = 0;
    // The array passed in serves for its type code. The pointer leads into dyn's own bytes, so dyn
    // must stay alive and unchanged while it is used.
    ASSERT_TRUE(dyn.ViewArray(YMsgArrayClass(), &data, &length));
    ASSERT_EQ(length, 3u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), length), "abc");

    EXPECT_FALSE(dyn.ViewArray(YMsgOctetStringClass(), &data, &length));  // code 4, not 6
    EXPECT_FALSE(HoldingText<YMsgStringClass>("xy").ViewArray(YMsgArrayClass(), &data, &length));
    EXPECT_FALSE(YMsgDynValueC().ViewArray(YMsgArrayClass(), &data, &length));
}

TEST(YMsgDynValueC, DecodeKeepsHeaderAndValue) {
    // Total 6 covers the header and the value 12 34; the trailing EE lies outside it and is left
    // out, as the copy below shows.
    const unsigned char wire[] = {0x00, 0x06, 0x0D, 0x02, 0x12, 0x34, 0xEE};
    YMsgDynValueC dyn;
    ASSERT_TRUE(dyn.Decode(wire, sizeof wire));
    EXPECT_EQ(dyn.Size(), 6);
    EXPECT_EQ(dyn.Flag(), 2);
    EXPECT_EQ(dyn.GetInteger(), 0x1234u);

    YMsgDynValueC copy;
    copy = dyn;
    EXPECT_EQ(Hex(copy), "00 06 0d 02 12 34");

    // A bare header is a value of no bytes.
    const unsigned char bare[] = {0x00, 0x04, 0x0F, 0x00};
    ASSERT_TRUE(dyn.Decode(bare, sizeof bare));
    YMsgBufferClass none(0);
    EXPECT_TRUE(dyn.GetValue(none));
}

TEST(YMsgDynValueC, ValueTooLongForTotalIsRefused) {
    // The total has 16 bits. Header 4, array length 2 and 65529 bytes make exactly 65535; one byte
    // more would need 65536.
    std::vector<unsigned char> data(65529, 1);
    YMsgArrayClass fits;
    fits.SetData(data.data(), 65529);
    YMsgDynValueC dyn;
    ASSERT_TRUE(dyn.SetValue(fits, 0));
    EXPECT_EQ(dyn.Size(), 65535);

    YMsgArrayClass tooLong;
    data.push_back(1);
    tooLong.SetData(data.data(), 65530);
    EXPECT_FALSE(dyn.SetValue(tooLong, 0));
    EXPECT_EQ(dyn.Size(), 65535);  // the earlier value stays
}
