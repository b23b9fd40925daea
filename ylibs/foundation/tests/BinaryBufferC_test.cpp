/*
 * Checks a byte buffer that owns its memory: construction, hex text in both directions,
 * comparison, copying, moving and reassignment. Most results are read through ToHex, so a wrong
 * byte or length shows up as different text. An empty buffer has a null Data and length 0, however
 * it became empty.
 */
#include "foundation/BinaryBufferC.h"

#include <gtest/gtest.h>

#include <utility>

TEST(BinaryBufferC, EmptyBuffers) {
    BinaryBufferC fromNull(nullptr, 0);
    BinaryBufferC fromBytes("abc", 0);
    BinaryBufferC plain;
    // A zero length wins over the source pointer: the buffer built from "abc" holds nothing
    // either.
    for (const BinaryBufferC* b : {&fromNull, &fromBytes, &plain}) {
        EXPECT_EQ(b->Data(), nullptr);
        EXPECT_EQ(b->Length(), 0u);
        EXPECT_STREQ(b->ToHex().CStr(), "");
    }
    EXPECT_TRUE(fromNull == plain);
    EXPECT_TRUE(plain == fromBytes);
}

TEST(BinaryBufferC, ToHexIsUpperCaseWithoutSeparators) {
    struct Case { const char* bytes; unsigned len; const char* hex; };
    // The length is given separately because the bytes may include zero, which would end a C
    // string.
    const Case cases[] = {
        {"\x0a\xff", 2, "0AFF"},
        {"\x00", 1, "00"},
        {"\x01\x23\x45\x67\x89\xab\xcd\xef", 8, "0123456789ABCDEF"},
    };
    for (const auto& c : cases) EXPECT_STREQ(BinaryBufferC(c.bytes, c.len).ToHex().CStr(), c.hex) << c.hex;
}

TEST(BinaryBufferC, EqualityNeedsEqualLengthAndBytes) {
    struct Case { const char* a; unsigned la; const char* b; unsigned lb; bool equal; };
    // The third row differs in length alone: its extra byte is a zero, so a comparison that
    // stopped at the first zero would call the two equal.
    const Case cases[] = {
        {"ab", 2, "ab", 2, true},
        {"ab", 2, "ac", 2, false},
        {"ab", 2, "ab\0", 3, false},
        {"", 0, "a", 1, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BinaryBufferC(c.a, c.la) == BinaryBufferC(c.b, c.lb), c.equal) << c.a << " vs " << c.b;
    }
}

TEST(BinaryBufferC, CopiesOwnTheirBytes) {
    BinaryBufferC original("\x01\x02\x03", 3);
    BinaryBufferC copy(original);
    BinaryBufferC assigned;
    assigned = original;
    // Written after both copies were made; a shared block would turn their text into 090203.
    original.Data()[0] = 9;
    EXPECT_STREQ(copy.ToHex().CStr(), "010203");
    EXPECT_STREQ(assigned.ToHex().CStr(), "010203");
    EXPECT_NE(copy.Data(), original.Data());
}

TEST(BinaryBufferC, AssignFromItselfIsSafe) {
    BinaryBufferC b("\x01\x02\x03\x04", 4);
    BinaryBufferC& same = b;
    b = same;
    EXPECT_STREQ(b.ToHex().CStr(), "01020304");
    // The source is bytes 1 and 2 of the buffer's own 01020304. Releasing or clearing the old
    // block before reading them would lose the value.
    EXPECT_TRUE(b.Assign(b.Data() + 1, 2));  // from the bytes it is about to replace
    EXPECT_STREQ(b.ToHex().CStr(), "0203");
    EXPECT_TRUE(b.Assign(nullptr, 0));
    EXPECT_EQ(b.Data(), nullptr);
}

TEST(BinaryBufferC, NullSourceGivesRoomToFill) {
    // A null source with a length above 0 is no error: the buffer gets that many zero bytes for
    // the caller to fill.
    BinaryBufferC b(nullptr, 3);
    ASSERT_NE(b.Data(), nullptr);
    EXPECT_EQ(b.Length(), 3u);
    EXPECT_STREQ(b.ToHex().CStr(), "000000");
    b.Data()[2] = 0x7f;
    EXPECT_STREQ(b.ToHex().CStr(), "00007F");
}

// A shorter value reuses the block; what it held before never shows through.
TEST(BinaryBufferC, ReusedBlockHoldsOnlyTheNewBytes) {
    BinaryBufferC b("\x01\x02\x03\x04", 4);
    EXPECT_TRUE(b.Assign("\x05\x06", 2));
    EXPECT_STREQ(b.ToHex().CStr(), "0506");
    // The buffer began with 01020304, so a third byte left uncleared would show here as 03.
    EXPECT_TRUE(b.Assign(nullptr, 3));
    EXPECT_STREQ(b.ToHex().CStr(), "000000");
    EXPECT_TRUE(b.Assign("\x07\x08\x09\x0A\x0B", 5));
    EXPECT_STREQ(b.ToHex().CStr(), "0708090A0B");
    // Source bytes 2 to 4 and target bytes 0 to 2 share byte 2, so the copy has to cope with
    // overlap.
    EXPECT_TRUE(b.Assign(b.Data() + 2, 3));  // overlapping, inside the reused block
    EXPECT_STREQ(b.ToHex().CStr(), "090A0B");
    EXPECT_TRUE(b.Assign(nullptr, 0));
    EXPECT_EQ(b.Data(), nullptr);
    EXPECT_EQ(b.Length(), 0u);
}

TEST(BinaryBufferC, MovingLeavesTheSourceEmpty) {
    BinaryBufferC source("\x01\x02", 2);
    BinaryBufferC moved(std::move(source));
    EXPECT_STREQ(moved.ToHex().CStr(), "0102");
    EXPECT_EQ(source.Data(), nullptr);  // NOLINT(bugprone-use-after-move): the moved-from state is the point
    EXPECT_EQ(source.Length(), 0u);
    BinaryBufferC target("\x03", 1);
    // The target's own byte 03 is replaced, and the source of the assignment ends up empty as
    // after move construction.
    target = std::move(moved);
    EXPECT_STREQ(target.ToHex().CStr(), "0102");
    EXPECT_EQ(moved.Length(), 0u);  // NOLINT(bugprone-use-after-move)
}

TEST(BinaryBufferC, FromHex) {
    struct Case { const char* text; bool ok; const char* hex; };  // hex: ToHex of the result
    const Case cases[] = {
        {"0aFf", true, "0AFF"},
        {"00", true, "00"},
        {"", true, ""},
        {"abc", false, "5A"},   // odd length
        {"0g", false, "5A"},
        {"0 ", false, "5A"},
        {"\xc3\xa4", false, "5A"},  // bytes above 0x7F are no digits
    };
    for (const auto& c : cases) {
        // The preset byte tells a refused text from an empty one: "0g" leaves 5A, while ""
        // succeeds and empties the buffer.
        BinaryBufferC out("\x5a", 1);
        EXPECT_EQ(BinaryBufferC::FromHex(out, c.text), c.ok) << c.text;
        EXPECT_STREQ(out.ToHex().CStr(), c.hex) << c.text;  // a refused text leaves the buffer alone
    }
    BinaryBufferC out("\x5a", 1);
    // A null text counts as an empty one, so it succeeds and clears the preset byte.
    EXPECT_TRUE(BinaryBufferC::FromHex(out, nullptr));
    EXPECT_EQ(out.Length(), 0u);
}
