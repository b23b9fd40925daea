/*
 * Tests the byte formats of the message field classes: what each field encodes to, how it decodes
 * those bytes, and how it reports short input and oversize values. Small factories build the
 * fields behind a common base pointer, so one loop can run a table of different types. In the
 * decoding tests Status is -1 before a decode or when no count can be given, 0 when the field is
 * complete, and otherwise the number of bytes missing. Hex turns an encoding into text, so a
 * failed comparison shows the bytes themselves.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/StringC.h"
#include "foundation/YMsgArrayClass.h"
#include "foundation/YMsgBufferClass.h"
#include "foundation/YMsgCStringClass.h"
#include "foundation/YMsgDynValueC.h"
#include "foundation/YMsgOctetStringClass.h"
#include "foundation/YMsgShortOctetStringClass.h"
#include "foundation/YMsgStringClass.h"
#include "foundation/YMsgStringLEClass.h"
#include "foundation/YMsgStructClass.h"
#include "foundation/YMsgUInt16Class.h"
#include "foundation/YMsgUInt16LEClass.h"
#include "foundation/YMsgUInt32Class.h"
#include "foundation/YMsgUInt32LEClass.h"
#include "foundation/YMsgUInt8Class.h"

namespace {

using FieldPtr = std::unique_ptr<YMsgClass>;

std::string Hex(const YMsgClass& field) {
    StringC text;
    return field.ToString(text).CStr();
}

// A structure that owns the fields it encodes.
struct ByteAndString : YMsgStructClass {
    // Both members are constructed before this body runs, so their addresses can be handed out
    // here. The order of the calls is the order on the wire: 7 and "ab" give 07, then 00 02 61 62.
    ByteAndString() {
        AddField(&byte);
        AddField(&text);
    }
    YMsgUInt8Class byte;
    YMsgStringClass text;
};

// Named without a call, as in Fresh<YMsgUInt8Class>, the argument pack is empty and the function
// itself serves as the empty factory of a GoldenCase. A type that needs a constructor argument
// goes in a lambda instead.
template <class F, class... Args>
FieldPtr Fresh(Args... args) {
    return std::make_unique<F>(args...);
}

template <class F>
FieldPtr WithText(const char* text) {
    auto field = std::make_unique<F>();
    field->Set(text);
    return field;
}

// The result of SetData is ignored, so the oversize tests get a field back even when its data
// cannot be encoded.
template <class F>
FieldPtr WithData(const char* data, unsigned len) {
    auto field = std::make_unique<F>();
    field->SetData(data, len);
    return field;
}

template <class F>
FieldPtr WithNumber(unsigned value) {
    auto field = std::make_unique<F>();
    field->Set(value);
    return field;
}

// The cases hold factories rather than fields because the loop needs one filled field and two
// unused ones per case, each with a status of its own.
struct GoldenCase {
    int code;
    std::function<FieldPtr()> make;   // holding the value
    std::function<FieldPtr()> empty;  // to decode into
    const char* hex;
};

// Numbers and length prefixes go high byte first, except in the LE classes and in
// YMsgOctetStringClass, whose length 3 is written 03 00. A string or array length counts only the
// data, while the first two bytes of a dynamic value count its whole encoding: 00 08 stands for
// all 8 bytes.
std::vector<GoldenCase> GoldenCases() {
    return {
        {2, [] { auto f = std::make_unique<YMsgDynValueC>(); f->SetInteger(5, 0); return FieldPtr(std::move(f)); },
         Fresh<YMsgDynValueC>, "00 08 0b 00 00 00 00 05"},
        {3, [] { auto f = std::make_unique<ByteAndString>(); f->byte.Set(7); f->text.Set("ab"); return FieldPtr(std::move(f)); },
         Fresh<ByteAndString>, "07 00 02 61 62"},
        {4, [] { return WithData<YMsgOctetStringClass>("\xaa\xbb\xcc", 3); }, Fresh<YMsgOctetStringClass>,
         "03 00 aa bb cc"},
        {5, [] { return WithData<YMsgShortOctetStringClass>("\x01\x02", 2); }, Fresh<YMsgShortOctetStringClass>,
         "02 01 02"},
        {6, [] { return WithData<YMsgArrayClass>("\x01\x02\x03", 3); }, Fresh<YMsgArrayClass>, "00 03 01 02 03"},
        {7, [] { return WithText<YMsgCStringClass>("ab"); }, Fresh<YMsgCStringClass>, "61 62 00"},
        {8, [] { return WithText<YMsgStringLEClass>("ab"); }, Fresh<YMsgStringLEClass>, "02 00 61 62"},
        {9, [] { return WithText<YMsgStringClass>("ab"); }, Fresh<YMsgStringClass>, "00 02 61 62"},
        {10, [] { return WithNumber<YMsgUInt32LEClass>(1); }, Fresh<YMsgUInt32LEClass>, "01 00 00 00"},
        {11, [] { return WithNumber<YMsgUInt32Class>(0x0A0B0C0D); }, Fresh<YMsgUInt32Class>, "0a 0b 0c 0d"},
        {12, [] { return WithNumber<YMsgUInt16LEClass>(0x1234); }, Fresh<YMsgUInt16LEClass>, "34 12"},
        {13, [] { return WithNumber<YMsgUInt16Class>(0x1234); }, Fresh<YMsgUInt16Class>, "12 34"},
        {14, [] { return WithNumber<YMsgUInt8Class>(0xFE); }, Fresh<YMsgUInt8Class>, "fe"},
        {15, [] { auto f = std::make_unique<YMsgBufferClass>(4); f->SetData("ab", 2); return FieldPtr(std::move(f)); },
         [] { return Fresh<YMsgBufferClass>(4); }, "61 62 00 00"},
    };
}

}  // namespace

// Every wire code encodes to its golden bytes and decodes them back; one byte
// short, the decode fails and reports that one byte is missing.
TEST(YMsgFields, GoldenBytesOfEveryCode) {
    for (const auto& c : GoldenCases()) {
        SCOPED_TRACE(c.code);
        FieldPtr field = c.make();
        EXPECT_EQ(field->Type(), c.code);
        EXPECT_EQ(Hex(*field), c.hex);
        // This has to stop the test on failure, since the next line reads through the pointer.
        ASSERT_NE(field->Message(), nullptr);
        std::vector<unsigned char> wire(field->Message(), field->Message() + field->Size());

        FieldPtr decoded = c.empty();
        EXPECT_EQ(decoded->Status(), -1);
        ASSERT_TRUE(decoded->Decode(wire.data(), static_cast<int>(wire.size())));
        EXPECT_EQ(decoded->Status(), 0);
        EXPECT_EQ(Hex(*decoded), c.hex);

        // A third field keeps the status of the complete decode out of this check. For the
        // one-byte code 14 the length passed is 0, which must also report one missing byte.
        FieldPtr shortInput = c.empty();
        EXPECT_FALSE(shortInput->Decode(wire.data(), static_cast<int>(wire.size()) - 1));
        EXPECT_EQ(shortInput->Status(), 1);
    }
}

TEST(YMsgFields, Uint16FollowsItsConstructorsByteOrder) {
    struct Case { int order; const char* hex; };
    // Order 0 writes the high byte first and 1 the low byte first. With 2, which is neither, the
    // value still encodes, but as two zero bytes.
    for (const Case& c : {Case{0, "12 34"}, Case{1, "34 12"}, Case{2, "00 00"}}) {
        YMsgUInt16Class field(c.order);
        field.Set(0x1234);
        EXPECT_EQ(Hex(field), c.hex) << c.order;
    }
    // Decoding follows the same order: 0x34 + 0x12 * 256 = 0x1234.
    YMsgUInt16Class littleEndian(1);
    const unsigned char wire[] = {0x34, 0x12};
    ASSERT_TRUE(littleEndian.Decode(wire, 2));
    EXPECT_EQ(littleEndian.Get(), 0x1234);
}

TEST(YMsgFields, DecodeReportsMissingBytes) {
    // Until a length or header is complete, only its own missing bytes are counted; after that the
    // data counts. 00 04 01 announces 4 bytes and holds 1, so 3 are missing, but a dynamic value
    // cut after 00 08 misses just 2 bytes of its 4-byte header. A C string announces no length and
    // reports 1. A dynamic total of 3 or 0 is smaller than the header, so no further input could
    // complete it and the status is -1.
    struct Case { const char* what; FieldPtr field; std::string input; int status; };
    Case cases[] = {
        {"u32 from 1 byte", Fresh<YMsgUInt32Class>(), std::string("\x01", 1), 3},
        {"u16 from nothing", Fresh<YMsgUInt16Class>(), "", 2},
        {"string without its length", Fresh<YMsgStringClass>(), std::string("\x00", 1), 1},
        {"string \"ab\" from 3 bytes", Fresh<YMsgStringClass>(), std::string("\x00\x02\x61", 3), 1},
        {"string of 5 from 2 bytes", Fresh<YMsgStringLEClass>(), std::string("\x05\x00", 2), 5},
        {"C string without NUL", Fresh<YMsgCStringClass>(), "ab", 1},
        {"array of 4 from 3 bytes", Fresh<YMsgArrayClass>(), std::string("\x00\x04\x01", 3), 3},
        {"short octets of 3 from 2", Fresh<YMsgShortOctetStringClass>(), std::string("\x03\x01", 2), 2},
        {"buffer of 4 from 1 byte", Fresh<YMsgBufferClass>(4), "a", 3},
        {"dyn header from 2 bytes", Fresh<YMsgDynValueC>(), std::string("\x00\x08", 2), 2},
        {"dyn of 8 from 6 bytes", Fresh<YMsgDynValueC>(), std::string("\x00\x08\x0b\x00\x00\x00", 6), 2},
        {"dyn total below its header", Fresh<YMsgDynValueC>(), std::string("\x00\x03\x0b\x00\x00", 5), -1},
        {"dyn total 0", Fresh<YMsgDynValueC>(), std::string("\x00\x00\x0b\x00", 4), -1},
    };
    for (auto& c : cases) {
        EXPECT_FALSE(c.field->Decode(c.input.data(), static_cast<int>(c.input.size()))) << c.what;
        EXPECT_EQ(c.field->Status(), c.status) << c.what;
    }
}

TEST(YMsgFields, DecodedTextEndsAtFirstNul) {
    YMsgStringClass text;
    // The length 4 counts the NUL and the 'c' behind it, but the text ends at "ab".
    const char wire[] = {0x00, 0x04, 'a', 'b', 0x00, 'c'};
    ASSERT_TRUE(text.Decode(wire, sizeof wire));
    EXPECT_STREQ(text.Get().CStr(), "ab");

    YMsgCStringClass cText;
    ASSERT_TRUE(cText.Decode("xy\0z", 4));
    EXPECT_STREQ(cText.Get().CStr(), "xy");
    // The size counts the two characters and the NUL, and not the 'z' that follows.
    EXPECT_EQ(cText.Size(), 3);
}

TEST(YMsgFields, LengthZeroHoldsNoData) {
    YMsgArrayClass array;
    ASSERT_TRUE(array.SetData("abc", 3));
    // Length 0 replaces the three bytes set before and takes nothing from the pointer, so only the
    // two length bytes are left to encode.
    ASSERT_TRUE(array.SetData("zzz", 0));
    EXPECT_EQ(Hex(array), "00 00");
    const unsigned char* data = nullptr;
    // Starts at 99 so that a GetData that did not write the length would be noticed.
    unsigned len = 99;
    array.GetData(&data, &len);
    EXPECT_EQ(len, 0u);

    YMsgShortOctetStringClass octets;
    octets.SetData("abc", 3);
    octets.SetData("abc", 0);
    EXPECT_EQ(Hex(octets), "00");

    YMsgArrayClass decoded;
    // Filled first, so that a decode leaving old data in place would show in the hex.
    decoded.SetData("abc", 3);
    ASSERT_TRUE(decoded.Decode("\x00\x00", 2));
    EXPECT_EQ(Hex(decoded), "00 00");
}

TEST(YMsgFields, ArrayTakesAnInitialSizeOfZeros) {
    EXPECT_EQ(Hex(YMsgArrayClass(3)), "00 03 00 00 00");
    // A negative size counts as 0 and does not turn into a huge unsigned one.
    EXPECT_EQ(Hex(YMsgArrayClass(-1)), "00 00");
}

// The array holds exactly what the value's Message gives; a value too large
// for the array's length leaves it empty.
TEST(YMsgFields, ArrayTakesTheEncodingOfAValue) {
    YMsgStructClass value;
    YMsgUInt16Class number;
    number.Set(0x1234);
    YMsgStringClass text;
    text.Set("ab");
    value.AddField(&number);
    value.AddField(&text);
    YMsgArrayClass array;
    // The fields encode as 12 34 and 00 02 61 62, so the array takes 6 bytes of data. Its own
    // length prefix is not part of what GetData returns.
    ASSERT_TRUE(array.SetEncoding(value));
    const unsigned char* bytes = nullptr;
    unsigned length = 0;
    array.GetData(&bytes, &length);
    ASSERT_EQ(length, value.Size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), length),
              std::string(reinterpret_cast<const char*>(value.Message()), value.Size()));

    const std::string big(70000, 'x');
    YMsgStringClass tooLong;
    tooLong.Set(big.c_str());
    // The array still holds the 6 bytes from above, so this also shows that a refused value clears
    // the earlier one.
    EXPECT_FALSE(array.SetEncoding(tooLong));
    EXPECT_EQ(Hex(array), "00 00");
}

TEST(YMsgFields, FixedBuffer) {
    YMsgBufferClass buffer(4);
    // Six bytes do not fit in four, and the buffer refuses them whole instead of keeping the first
    // four.
    EXPECT_FALSE(buffer.SetData("abcdef", 6));
    EXPECT_EQ(Hex(buffer), "00 00 00 00");
    ASSERT_TRUE(buffer.SetData("ab", 2));
    EXPECT_STREQ(buffer.GetString().CStr(), "ab");
    // Input beyond the fixed size is no error: the buffer takes 4 of the 8 bytes and ignores
    // "more".
    ASSERT_TRUE(buffer.Decode("xyz\0more", 8));
    EXPECT_EQ(Hex(buffer), "78 79 7a 00");
    EXPECT_STREQ(buffer.GetString().CStr(), "xyz");

    // With size 0 there is nothing to encode, so here a null Message goes with a valid empty
    // value, and both text forms are empty strings.
    YMsgBufferClass none(0);
    EXPECT_EQ(none.Size(), 0);
    EXPECT_EQ(none.Message(), nullptr);
    EXPECT_EQ(Hex(none), "");
    EXPECT_STREQ(none.GetString().CStr(), "");
}

// Sizes are computed wide: a value too long for its length prefix fails to
// encode instead of wrapping.
TEST(YMsgFields, OversizeValuesFailToEncode) {
    std::string big(70000, 'x');
    // Two limits are at work. The total must fit 16 bits: 2 + 65533 = 65535 passes, while 2 +
    // 65534 = 65536 fails and gives size 0, as does a C string of 65535 plus its NUL. Short octets
    // are also bound by their one-byte length, so 256 bytes fail to encode although 1 + 256 = 257
    // is still a valid size. That is why encodes and size are checked separately.
    struct Case { const char* what; FieldPtr field; bool encodes; uint16_t size; };
    Case cases[] = {
        {"array of 65533", WithData<YMsgArrayClass>(big.data(), 65533), true, 65535},
        {"array of 65534", WithData<YMsgArrayClass>(big.data(), 65534), false, 0},
        {"array of 70000", WithData<YMsgArrayClass>(big.data(), 70000), false, 0},
        {"octets of 70000", WithData<YMsgOctetStringClass>(big.data(), 70000), false, 0},
        {"short octets of 255", WithData<YMsgShortOctetStringClass>(big.data(), 255), true, 256},
        {"short octets of 256", WithData<YMsgShortOctetStringClass>(big.data(), 256), false, 257},
        {"string of 65533", WithText<YMsgStringClass>(big.substr(0, 65533).c_str()), true, 65535},
        {"string of 70000", WithText<YMsgStringClass>(big.c_str()), false, 0},
        {"C string of 65535", WithText<YMsgCStringClass>(big.substr(0, 65535).c_str()), false, 0},
        {"buffer of 70000", Fresh<YMsgBufferClass>(70000), false, 0},
    };
    for (auto& c : cases) {
        EXPECT_EQ(c.field->Message() != nullptr, c.encodes) << c.what;
        EXPECT_EQ(c.field->Size(), c.size) << c.what;
    }
    // The prefix holds the data length 65533, which is 0xFFFD, and not the total of 65535.
    const unsigned char* message = cases[0].field->Message();
    EXPECT_EQ(message[0], 0xFF);
    EXPECT_EQ(message[1], 0xFD);
}

TEST(YMsgFields, ArrayViewNeedsItsWholeEncoding) {
    const unsigned char bytes[] = {0x00, 0x03, 'a', 'b', 'c'};
    const YMsgArrayClass array;
    const unsigned char* data = nullptr;
    unsigned length = 0;
    // The encoding needs 2 + 3 = 5 bytes. With 4 the length can be read, but the last data byte is
    // missing.
    for (int len : {-1, 0, 1, 4}) EXPECT_FALSE(array.View(bytes, len, &data, &length)) << len;
    EXPECT_FALSE(array.View(nullptr, 5, &data, &length));
    ASSERT_TRUE(array.View(bytes, 5, &data, &length));
    // The view points into the caller's bytes just past the length and copies nothing, so it is
    // valid only as long as that buffer.
    EXPECT_EQ(data, bytes + 2);
    EXPECT_EQ(length, 3u);
}
