/*
 * Checks StringC and the C-string, number and UTF-8 helpers around it, largely by running tables
 * of inputs through one call and comparing the text. The cases centre on the rules that callers
 * rely on: null differs from empty though both read as "", the block may be longer than the text,
 * and a string may be its own source or target. Out-of-range positions and bases give a defined
 * result instead of an error.
 */
#include "foundation/StringC.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

TEST(StringC, NullIsEmpty) {
    StringC s(nullptr);
    EXPECT_TRUE(s.IsNull());
    EXPECT_STREQ(s.CStr(), "");
    EXPECT_EQ(s.Length(), 0);
}

TEST(StringC, ConstructFromPiece) {
    struct Case { const char* text; int start; int count; const char* expected; };
    // A negative start counts as 0, a negative count means up to the end, a count that is too
    // large is cut ("abcdef" from 4 for 5 gives "ef"), and a start past the end gives an empty
    // text.
    const Case cases[] = {
        {"abcdef", 4, 5, "ef"}, {"abc", 7, -1, ""}, {"abcdef", -1, 3, "abc"},
        {"abcdef", 2, -1, "cdef"}, {"abcdef", 1, 2, "bc"},
    };
    for (const auto& c : cases) EXPECT_STREQ(StringC(c.text, c.start, c.count).CStr(), c.expected) << c.text;
}

TEST(StringC, GrowthRoundsUpAndNeverShrinks) {
    StringC s;
    s = "abc";
    // Capacity counts the terminating null, so the first block for "abc" is exactly 4 bytes. The
    // regrowth for "0123456789" needs 11 and is rounded up to 11 | 31 = 31.
    EXPECT_EQ(s.Capacity(), 4u);
    s = "0123456789";
    EXPECT_EQ(s.Capacity(), 31u);
    s = "x";
    EXPECT_EQ(s.Capacity(), 31u);
    EXPECT_STREQ(s.CStr(), "x");
    s = static_cast<const char*>(nullptr);
    EXPECT_TRUE(s.IsNull());
}

TEST(StringC, AppendToItself) {
    StringC s("abc");
    // The source lies in the block that has to grow, so its text must be taken before that block
    // is given up.
    s += s;
    EXPECT_STREQ(s.CStr(), "abcabc");
    s += s.CStr() + 3;
    EXPECT_STREQ(s.CStr(), "abcabcabc");
    // Source and target overlap within one block here, as nothing has to grow.
    s = s.CStr() + 6;
    EXPECT_STREQ(s.CStr(), "abc");
    s += 'd';
    // The + operators build new strings: s is still "abcd" on the next line.
    EXPECT_STREQ((s + "e" + StringC("f") + 'g').CStr(), "abcdefg");
    EXPECT_STREQ(("<" + s).CStr(), "<abcd");
}

TEST(StringC, Arg) {
    struct Case { const char* text; std::vector<const char*> values; const char* expected; };
    // One Arg call fills the lowest-numbered placeholder wherever it occurs, so "a" goes to $1
    // even though $2 stands first, and "$3$3" takes "y" twice. "$10" is number ten, not $1
    // followed by a 0, and "$01" and "$64000" are plain text.
    const Case cases[] = {
        {"$2 and $1", {"a", "b"}, "b and a"},
        {"$1 $10", {"x"}, "x $10"},
        {"no placeholders", {"x"}, "no placeholders"},
        {"$64000 stays", {"x"}, "$64000 stays"},
        {"$01 $1", {"x"}, "$01 x"},
        {"$3$3", {"y"}, "yy"},
        {"$1.", {""}, "."},
    };
    for (const auto& c : cases) {
        StringC s(c.text);
        for (const char* v : c.values) s.Arg(StringC(v));
        EXPECT_STREQ(s.CStr(), c.expected) << c.text;
    }
    StringC s("[$1]");
    // A null value is made visible, while the empty one in the table leaves nothing behind.
    EXPECT_STREQ(s.Arg(StringC()).CStr(), "[<NULL>]");
    StringC n("$1/$2");
    EXPECT_STREQ(n.Arg(255, 16).Arg(-7, 10).CStr(), "FF/-7");
}

TEST(StringC, Replace) {
    struct Case { const char* text; const char* from; const char* to; bool all; const char* expected; };
    // The search goes on behind the inserted text, so replacing "a" by "aa" in "aaa" ends at six
    // letters. In "aab" the failed match at 0 must not hide the one at 1. An empty pattern changes
    // nothing, and "*" is an ordinary character.
    const Case cases[] = {
        {"aab", "ab", "Z", true, "aZ"},   {"abab", "ab", "Z", true, "ZZ"},
        {"abab", "ab", "Z", false, "Zab"}, {"abc", "", "Z", true, "abc"},
        {"aaa", "a", "aa", true, "aaaaaa"}, {"x*y?", "*", "%", true, "x%y?"},
    };
    for (const auto& c : cases) {
        StringC s(c.text);
        StringC copy = s.Replace(c.from, c.to, c.all);
        EXPECT_STREQ(s.CStr(), c.expected) << c.text;
        EXPECT_STREQ(copy.CStr(), c.expected) << c.text;
    }
    StringC original("a*b*"), out;
    // Unlike Replace, this writes to out and leaves its source alone.
    EXPECT_STREQ(original.ReplaceAll(out, "*", "%").CStr(), "a%b%");
    EXPECT_STREQ(original.CStr(), "a*b*");
}

TEST(StringC, PiecesAndFind) {
    StringC s("hello world");
    EXPECT_STREQ(s.Mid(6).CStr(), "world");
    EXPECT_STREQ(s.Mid(0, 5).CStr(), "hello");
    EXPECT_STREQ(s.Left(4).CStr(), "hell");
    EXPECT_STREQ(s.Right(3).CStr(), "rld");
    EXPECT_STREQ(s.Right(99).CStr(), "hello world");
    EXPECT_EQ(s.Find("o"), 4);
    // The result counts from the start of the text, not from the position where the search began.
    EXPECT_EQ(s.Find(5, "o"), 7);
    EXPECT_EQ(s.Find(11, "o"), -1);
    EXPECT_EQ(s.Find("zz"), -1);
    EXPECT_STREQ(StringC("abc").Reverse().CStr(), "cba");
    EXPECT_STREQ(StringC("a").Reverse().CStr(), "a");
    EXPECT_STREQ(StringC("MiXed").ToUpper().CStr(), "MIXED");
    EXPECT_STREQ(StringC::Format("%d-%s", 7, "x").CStr(), "7-x");
}

TEST(StringC, IntToString) {
    struct Case { int value; int base; const char* expected; };
    // Negative values are written as a sign and a magnitude. Bases 1 and 33 give an empty text,
    // and 1023 is 31 * 32 + 31, hence "VV". The smallest int is in the table because its magnitude
    // does not fit an int.
    const Case cases[] = {
        {-255, 16, "-FF"}, {0, 2, "0"}, {5, 1, ""}, {5, 33, ""}, {5, 2, "101"},
        {1023, 32, "VV"}, {-2147483647 - 1, 10, "-2147483648"},
    };
    for (const auto& c : cases) EXPECT_STREQ(IntToString(c.value, c.base).CStr(), c.expected) << c.value;
    EXPECT_EQ(DigitChar(31), 'V');
    EXPECT_EQ(DigitChar(32), '.');
}

TEST(StringC, TempFormatRingOfTen) {
    // A result stays valid for nine further calls; the tenth writes over the same buffer, so a
    // text needed for longer must be copied. Longer output is cut to 1023 characters.
    const char* first = TempFormat("%d", 0);
    std::set<const char*> seen{first};
    for (int i = 1; i < 10; ++i) seen.insert(TempFormat("%d", i));
    EXPECT_EQ(seen.size(), 10u);
    EXPECT_EQ(TempFormat("eleventh"), first);
    EXPECT_STREQ(first, "eleventh");
    std::string longText(2000, 'x');
    EXPECT_EQ(strlen(TempFormat("%s", longText.c_str())), 1023u);
}

TEST(StringC, CStringHelpers) {
    char buffer[4];
    EXPECT_STREQ(SafeStrcpy(buffer, "abcdef", sizeof buffer), "abc");
    EXPECT_STREQ(SafeStrcpy(buffer, nullptr, sizeof buffer), "");
    char upper[] = "aBc1";
    EXPECT_STREQ(StrToUpper(upper), "ABC1");
    EXPECT_EQ(StrToUpper(nullptr), nullptr);
    // Empty text passes, so a caller that needs a number has to test for emptiness itself.
    EXPECT_TRUE(IsAllDigits(""));
    EXPECT_TRUE(IsAllDigits("0123"));
    EXPECT_FALSE(IsAllDigits("12a"));
    // The search starts one past the given index, so -1 covers the whole text and 2 starts behind
    // the "c". The terminating null can be found too, at 3.
    EXPECT_EQ(StrFindChar("abc", 'c', -1), 2);
    EXPECT_EQ(StrFindChar("abc", '\0', -1), 3);
    EXPECT_EQ(StrFindChar("abc", 'c', 2), -1);
    EXPECT_EQ(StrFindChar("abc", 'a', 0), -1);
    EXPECT_EQ(StrLenBounded("abcdef", 3), 3);
    EXPECT_EQ(StrLenBounded(nullptr, 3), 0);
}

TEST(StringC, AtGrowsTheBlockButNotTheText) {
    StringC null;
    char* first = null.At(0);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(null.IsNull());
    EXPECT_EQ(null.Length(), 0);

    StringC s("abc");
    *s.At(1) = 'X';
    EXPECT_STREQ(s.CStr(), "aXc");
    EXPECT_EQ(s.Capacity(), 4u);
    // Index 40 needs 41 bytes, and 41 | 31 gives 63.
    char* far = s.At(40);
    ASSERT_NE(far, nullptr);
    EXPECT_EQ(s.Capacity(), 41u | 31u);
    EXPECT_STREQ(s.CStr(), "aXc");
    *far = 'z';  // inside the block, past the text: the text is unchanged
    EXPECT_EQ(s.Length(), 3);
    *s.At(3) = 'd';
    EXPECT_STREQ(s.CStr(), "aXcd");  // the bytes up to the written one were cleared
    EXPECT_EQ(s.At(-1), nullptr);

    // Index 3 is the terminator and the last byte of the block, so At has to provide another null
    // behind it or the text would have no end.
    StringC exact("abc");  // a block exactly as long as its text
    *exact.At(3) = 'd';
    EXPECT_STREQ(exact.CStr(), "abcd");
}

TEST(StringC, NextToken) {
    struct Case { const char* text; const char* delimiters; bool skip; const char* token; const char* rest; };
    // With skip set, delimiters before the token and the run behind it are dropped, so "u::p:q"
    // leaves "p:q". Without it the rest still starts with its delimiter. If nothing but delimiters
    // follows, the rest keeps them: "a/" leaves "/". An empty token means that no more are left.
    const Case cases[] = {
        {"a,b,,c", ",", true, "a", "b,,c"},
        {"a,b,,c", ",", false, "a", ",b,,c"},
        {"//x", "/", true, "x", ""},
        {"a//b", "/\\", true, "a", "b"},
        {"a/", "/\\", true, "a", "/"},
        {"/", "/\\", true, "", ""},
        {"", ",", true, "", ""},
        {",,,", ",", true, "", ""},
        {"abc", "", true, "abc", ""},
        {"u::p:q", ":", true, "u", "p:q"},
        {":p", ":", true, "p", ""},
    };
    for (const auto& c : cases) {
        StringC token, rest;
        EXPECT_STREQ(StringC(c.text).NextToken(token, c.delimiters, rest, c.skip).CStr(), c.token) << c.text;
        EXPECT_STREQ(rest.CStr(), c.rest) << c.text;
    }
}

TEST(StringC, NextTokenMayWriteItsRestOrTokenOverItself) {
    StringC path("usr//local/lib");
    StringC part;
    std::vector<std::string> parts;
    for (;;) {
        // path is both source and rest, so the token and the rest must be worked out before either
        // is written.
        path.NextToken(part, "/", path, true);
        if (part.Length() == 0) break;
        parts.emplace_back(part.CStr());
    }
    EXPECT_EQ(parts, (std::vector<std::string>{"usr", "local", "lib"}));
    StringC text("a b"), rest;
    text.NextToken(text, " ", rest, true);
    EXPECT_STREQ(text.CStr(), "a");
    EXPECT_STREQ(rest.CStr(), "b");
}

TEST(StringC, UpperCaseKeepsUtf8Sequences) {
    // Only ASCII letters change. The literals are split because a hex escape would otherwise take
    // the following "e" as another digit.
    StringC s("gr\xc3\xbc\xc3\x9f" "e \xe4");  // "grüße" and a Latin-1 byte
    EXPECT_STREQ(s.ToUpper().CStr(), "GR\xc3\xbc\xc3\x9f" "E \xe4");
    StringC null;
    EXPECT_TRUE(null.ToUpper().IsNull());
}

TEST(StringC, CharactersOfUtf8Text) {
    struct Case { const char* text; int chars; int offsetOf2; };
    // Bytes that form no valid sequence count as one character each, so the overlong form and the
    // surrogate give 3. An offset beyond the last character is the length: two euro signs give 6.
    const Case cases[] = {
        {"abc", 3, 2},
        {"\xc3\xa4" "bc", 3, 3},              // two-byte sequence
        {"\xe2\x82\xac\xe2\x82\xac", 2, 6},   // euro signs
        {"\xf0\x9f\x98\x80x", 2, 5},          // four bytes
        {"\xe4\xf6\xfc", 3, 2},               // Latin-1: a byte each
        {"\xc3", 1, 1},                       // cut sequence
        {"\xe0\x80\x80", 3, 2},               // overlong form
        {"\xed\xa0\x80", 3, 2},               // surrogate
        {"", 0, 0},
    };
    for (const auto& c : cases) {
        const int length = static_cast<int>(strlen(c.text));
        EXPECT_EQ(TextCharCount(c.text, length), c.chars) << c.text;
        EXPECT_EQ(TextCharOffset(c.text, length, 2), c.offsetOf2) << c.text;
    }
}
