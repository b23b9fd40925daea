// Sparse message arrays, named-value lists and their dump.
#include "net/client/YMsgNamedValues.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/YMsgArrayClass.h"
#include "foundation/YMsgStringClass.h"
#include "foundation/YMsgUInt16Class.h"
#include "net/client/OapColumnDefC.h"
#include "net/transport/tests/TestBytes.h"

namespace {

using namespace nettest;

// Builds a list value of integers, in the order given. SetNamedValue replaces by name, so a name
// given twice would leave one entry with the later value.
YMsgDynValueC NamedList(std::initializer_list<std::pair<const char*, uint32_t>> entries) {
    YMsgDynValueC list = MakeDynValue(YMSG_KIND_NAMED_LIST);
    for (const auto& [name, value] : entries) EXPECT_TRUE(SetNamedValue(list, name, MakeDynInteger(value)));
    return list;
}

// The two lengths count differently. The array's 2 covers the count field behind it, while the
// outer value's 8 covers all eight bytes, its own length field included.
TEST(YMsgNamedValues, EmptyListsEncodeAsLengthTwoCountZero) {
    EXPECT_EQ(Encoded(YMsgNamedValueArrayC()), (Bytes{0x00, 0x02, 0x00, 0x00}));
    EXPECT_EQ(Encoded(MakeDynValue(YMSG_KIND_NAMED_LIST)), (Bytes{0x00, 0x08, 0x01, 0x04, 0x00, 0x02, 0x00, 0x00}));
    YMsgNamedValueArrayC decoded;
    ASSERT_TRUE(decoded.Decode(Bytes{0x00, 0x02, 0x00, 0x00}.data(), 4));
    EXPECT_EQ(decoded.Count(), 0);
}

TEST(YMsgNamedValues, TransactionListGoldenBytes) {
    // Traced: 0x17 is 23, the whole value with its length field, followed by inner type 1 and kind
    // 4. 0x11 is 17, the rest of the array: count 1, index 0, name length 3, the three letters of
    // TID, and the eight bytes of the integer 5.
    EXPECT_EQ(Encoded(NamedList({{"TID", 5}})),
              (Bytes{0x00, 0x17, 0x01, 0x04, 0x00, 0x11, 0x00, 0x01, 0x00, 0x00, 0x00, 0x03,
                     0x54, 0x49, 0x44, 0x00, 0x08, 0x0B, 0x01, 0x00, 0x00, 0x00, 0x05}));
}

TEST(YMsgNamedValues, EmptyValuesOfEachKind) {
    struct Case {
        uint8_t kind;
        int innerType;
        Bytes bytes;
    };
    // Each encoding is total length, inner type, kind, then the empty content. The integer has
    // four zero bytes and no length of its own; both list kinds share inner type 1. Kind 9 has no
    // case of its own: it is carried as type 6, like octets, but keeps its 9.
    const std::vector<Case> cases = {
        {YMSG_KIND_INTEGER, 11, {0x00, 0x08, 0x0B, 0x01, 0, 0, 0, 0}},
        {YMSG_KIND_STRING, 9, {0x00, 0x06, 0x09, 0x02, 0, 0}},
        {YMSG_KIND_OCTETS, 6, {0x00, 0x06, 0x06, 0x03, 0, 0}},
        {YMSG_KIND_NAMED_LIST, 1, {0x00, 0x08, 0x01, 0x04, 0, 2, 0, 0}},
        {YMSG_KIND_VALUE_LIST, 1, {0x00, 0x08, 0x01, 0x05, 0, 2, 0, 0}},
        {9, 6, {0x00, 0x06, 0x06, 0x09, 0, 0}},
    };
    for (const Case& c : cases) {
        const YMsgDynValueC value = MakeDynValue(c.kind);
        EXPECT_EQ(value.Flag(), c.kind);
        EXPECT_EQ(value.ValueType(), c.innerType) << int(c.kind);
        EXPECT_EQ(Encoded(value), c.bytes) << int(c.kind);
    }
}

// Indexes 0 and 5 are set and 1 to 4 left out. The encoding carries an index with each entry, so
// the gaps must come back as gaps and not be closed up.
TEST(YMsgNamedValues, SparseIndexesRoundTrip) {
    YMsgNamedValueArrayC array;
    // At with true creates the missing entry; without it, At gives null for an index that is not
    // set.
    array.At(0, true)->SetName("a");
    array.At(0)->SetValue(MakeDynInteger(1));
    array.At(5, true)->SetName("b");
    array.At(5)->SetValue(MakeDynInteger(2));
    const Bytes bytes = Encoded(array);
    ASSERT_GE(bytes.size(), 6u);
    // The count is the number of entries present, 2, not the highest index plus one, 6.
    EXPECT_EQ(bytes[3], 2) << "count";
    EXPECT_EQ(bytes[4] << 8 | bytes[5], 0) << "first index";

    YMsgNamedValueArrayC decoded;
    ASSERT_TRUE(decoded.Decode(bytes.data(), static_cast<int>(bytes.size())));
    EXPECT_EQ(decoded.Count(), 2);
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(decoded.At(i), nullptr) << i;
    ASSERT_NE(decoded.At(5), nullptr);
    EXPECT_STREQ(decoded.At(5)->GetName().CStr(), "b");
    uint32_t number = 0;
    EXPECT_TRUE(GetIntegerValue(decoded.At(5)->GetValue(), number));
    EXPECT_EQ(number, 2u);
}

// After a failed Decode, Status gives how many bytes are still missing, as far as the input lets
// it know. One byte of the two-byte length leaves 1 missing.
TEST(YMsgNamedValues, ShortInputReportsTheMissingBytes) {
    YMsgNamedValueArrayC array;
    const Bytes one = {0x00};
    EXPECT_FALSE(array.Decode(one.data(), 1));
    EXPECT_EQ(array.Status(), 1);
    // The length 0x0A announces 10 bytes after the length field, 12 in all; 5 are there, so 7 are
    // missing.
    const Bytes five = {0x00, 0x0A, 0x00, 0x01, 0x00};
    EXPECT_FALSE(array.Decode(five.data(), 5));
    EXPECT_EQ(array.Status(), 7);

    // An entry cut inside its name or value fails the array.
    Bytes whole = Encoded(NamedList({{"TID", 5}}));
    // Skips the four header bytes of the value, which leaves the bare array of 19 bytes.
    Bytes inner(whole.begin() + 4, whole.end());
    // The cuts fall inside the name's length field (7), inside the name with two of its three
    // letters left (10), and inside the value with three of its eight bytes left (14).
    for (size_t cut : {7u, 10u, 14u}) {
        Bytes truncated = inner;
        truncated.resize(cut);
        // The array's length is made to fit the cut, 8 for a cut at 10. The outer length is then
        // satisfied, and the failure has to come from the entry itself.
        truncated[1] = static_cast<uint8_t>(cut - 2);
        YMsgNamedValueArrayC list;
        EXPECT_FALSE(list.Decode(truncated.data(), static_cast<int>(truncated.size()))) << cut;
    }
}

TEST(YMsgNamedValues, SetReplacesAnExistingNameAndAppendsANewOne) {
    YMsgDynValueC list = NamedList({{"TID", 5}, {"Status", 0}});
    ASSERT_TRUE(SetNamedValue(list, "TID", MakeDynInteger(7)));
    ASSERT_TRUE(SetNamedValue(list, "tid", MakeDynInteger(8)));
    YMsgNamedValueArrayC array;
    ASSERT_TRUE(list.GetValue(array));
    // Replacing the value keeps the entry's place, so TID stays at 0. The lower-case tid is
    // another name and is appended at 2.
    EXPECT_EQ(FindIndex(array, "TID"), 0);
    EXPECT_EQ(FindIndex(array, "Status"), 1);
    EXPECT_EQ(FindIndex(array, "tid"), 2) << "names are compared with case";
    EXPECT_EQ(FindIndex(array, "Other"), -1);

    YMsgDynValueC value;
    uint32_t number = 0;
    ASSERT_TRUE(GetNamedValue(list, "TID", value));
    EXPECT_TRUE(GetIntegerValue(value, number));
    // 7 and not 8: the later write to tid must not have touched TID.
    EXPECT_EQ(number, 7u);
    EXPECT_FALSE(GetNamedValue(list, "Missing", value));
}

TEST(YMsgNamedValues, OperationsRefuseTheWrongKind) {
    YMsgDynValueC text;
    YMsgStringClass string;
    string.Set("5");
    ASSERT_TRUE(text.SetValue(string, YMSG_KIND_STRING));
    uint32_t number = 99;
    // A refused read leaves the output as it was, hence the 99 set beforehand.
    EXPECT_FALSE(GetIntegerValue(text, number));
    EXPECT_EQ(number, 99u);

    YMsgDynValueC shortInteger;  // kind 1 but not a code-11 integer
    YMsgUInt16Class sixteen;
    sixteen.Set(5);
    ASSERT_TRUE(shortInteger.SetValue(sixteen, YMSG_KIND_INTEGER));
    EXPECT_FALSE(GetIntegerValue(shortInteger, number));

    // An integer is no list, so both setting and getting by name must refuse it.
    YMsgDynValueC notAList = MakeDynInteger(1);
    YMsgDynValueC out;
    EXPECT_FALSE(SetNamedValue(notAList, "TID", MakeDynInteger(5)));
    EXPECT_FALSE(GetNamedValue(notAList, "TID", out));
}

// Each level is indented by three more spaces. Text is printed as it is, with the inner quote not
// escaped, and octets show their length instead of their content.
TEST(YMsgNamedValues, DumpOfNestedLists) {
    EXPECT_STREQ(DynValueToString(NamedList({{"TID", 5}, {"Status", 0}})).CStr(),
                 "{\n   TID: integer: 5\n   Status: integer: 0\n}\n");

    YMsgDynValueC outer = MakeDynValue(YMSG_KIND_NAMED_LIST);
    YMsgDynValueC text;
    YMsgStringClass string;
    string.Set("x'y");
    ASSERT_TRUE(text.SetValue(string, YMSG_KIND_STRING));
    YMsgDynValueC octets;
    YMsgArrayClass array;
    const uint8_t bytes[] = {0x0A, 0xBC};
    ASSERT_TRUE(array.SetData(bytes, 2));
    ASSERT_TRUE(octets.SetValue(array, YMSG_KIND_OCTETS));
    ASSERT_TRUE(SetNamedValue(outer, "inner", NamedList({{"n", 1}})));
    ASSERT_TRUE(SetNamedValue(outer, "text", text));
    ASSERT_TRUE(SetNamedValue(outer, "bytes", octets));
    ASSERT_TRUE(SetNamedValue(outer, "list", MakeDynValue(YMSG_KIND_VALUE_LIST)));
    EXPECT_STREQ(DynValueToString(outer).CStr(),
                 "{\n"
                 "   inner: {\n"
                 "      n: integer: 1\n"
                 "   }\n"
                 "   text: string: 'x'y'\n"
                 "   bytes: octetstring: 2 bytes\n"
                 "   list: "
                 "}\n");
}

// A peer's answer can nest lists thousands deep: the dump stops at a fixed depth.
TEST(YMsgNamedValues, DumpOfDeepNestingIsCut) {
    YMsgDynValueC value = NamedList({{"n", 1}});
    // Wraps the innermost list 40 times, which makes 41 lists inside each other.
    for (int depth = 0; depth < 40; ++depth) {
        YMsgDynValueC outer = MakeDynValue(YMSG_KIND_NAMED_LIST);
        ASSERT_TRUE(SetNamedValue(outer, "in", value));
        value = outer;
    }
    const std::string dump = DynValueToString(value).CStr();
    EXPECT_NE(dump.find("{...}"), std::string::npos);
    // Uncut, the indentation alone would exceed this: three spaces per level on the opening and
    // closing lines of 40 inner lists come to 4920 characters.
    EXPECT_LT(dump.size(), 2000u);
}

TEST(OapColumnDefC, SixBytesInNetworkOrder) {
    // Two bytes of type, then four of size, high byte first: 4001 is 0x0FA1.
    EXPECT_EQ(Encoded(OapColumnDefC(2, 4001)), (Bytes{0x00, 0x02, 0x00, 0x00, 0x0F, 0xA1}));
    OapColumnDefC decoded;
    const Bytes bytes = {0x00, 0x01, 0x00, 0x00, 0x00, 0x04};
    ASSERT_TRUE(decoded.Decode(bytes.data(), 6));
    EXPECT_EQ(decoded.GetType(), 1);
    EXPECT_EQ(decoded.GetSize(), 4u);
    EXPECT_FALSE(decoded.Decode(bytes.data(), 4));
    // Four of the six bytes were given, so two are missing.
    EXPECT_EQ(decoded.Status(), 2);
}

}  // namespace
