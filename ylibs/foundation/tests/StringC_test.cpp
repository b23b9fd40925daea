#include "foundation/StringC.h"

#include <gtest/gtest.h>

#include <set>

TEST(StringC, NullIsEmpty) {
    StringC s(nullptr);
    EXPECT_TRUE(s.IsNull());
    EXPECT_STREQ(s.CStr(), "");
    EXPECT_EQ(s.Length(), 0);
}

TEST(StringC, ConstructFromPiece) {
    struct Case { const char* text; int start; int count; const char* expected; };
    const Case cases[] = {
        {"abcdef", 4, 5, "ef"}, {"abc", 7, -1, ""}, {"abcdef", -1, 3, "abc"},
        {"abcdef", 2, -1, "cdef"}, {"abcdef", 1, 2, "bc"},
    };
    for (const auto& c : cases) EXPECT_STREQ(StringC(c.text, c.start, c.count).CStr(), c.expected) << c.text;
}

TEST(StringC, GrowthRoundsUpAndNeverShrinks) {
    StringC s;
    s = "abc";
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
    s += s;
    EXPECT_STREQ(s.CStr(), "abcabc");
    s += s.CStr() + 3;
    EXPECT_STREQ(s.CStr(), "abcabcabc");
    s = s.CStr() + 6;
    EXPECT_STREQ(s.CStr(), "abc");
    s += 'd';
    EXPECT_STREQ((s + "e" + StringC("f") + 'g').CStr(), "abcdefg");
    EXPECT_STREQ(("<" + s).CStr(), "<abcd");
}

TEST(StringC, Arg) {
    struct Case { const char* text; std::vector<const char*> values; const char* expected; };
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
    EXPECT_STREQ(s.Arg(StringC()).CStr(), "[<NULL>]");
    StringC n("$1/$2");
    EXPECT_STREQ(n.Arg(255, 16).Arg(-7, 10).CStr(), "FF/-7");
}

TEST(StringC, Replace) {
    struct Case { const char* text; const char* from; const char* to; bool all; const char* expected; };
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
    const Case cases[] = {
        {-255, 16, "-FF"}, {0, 2, "0"}, {5, 1, ""}, {5, 33, ""}, {5, 2, "101"},
        {1023, 32, "VV"}, {-2147483647 - 1, 10, "-2147483648"},
    };
    for (const auto& c : cases) EXPECT_STREQ(IntToString(c.value, c.base).CStr(), c.expected) << c.value;
    EXPECT_EQ(DigitChar(31), 'V');
    EXPECT_EQ(DigitChar(32), '.');
}

TEST(StringC, TempFormatRingOfTen) {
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
    EXPECT_TRUE(IsAllDigits(""));
    EXPECT_TRUE(IsAllDigits("0123"));
    EXPECT_FALSE(IsAllDigits("12a"));
    EXPECT_EQ(StrFindChar("abc", 'c', -1), 2);
    EXPECT_EQ(StrFindChar("abc", '\0', -1), 3);
    EXPECT_EQ(StrFindChar("abc", 'c', 2), -1);
    EXPECT_EQ(StrFindChar("abc", 'a', 0), -1);
    EXPECT_EQ(StrLenBounded("abcdef", 3), 3);
    EXPECT_EQ(StrLenBounded(nullptr, 3), 0);
}
