/*
 * Tests compiling a pattern with Init, matching it with Execute and Matches, and the result
 * objects that describe the outcome. A match needs a successful Init before it, and a failed Init
 * leaves the object unusable until a later one succeeds. Execute puts the whole match in element 0
 * of the group array and the groups after it; a miss leaves the array as it was. Two helpers turn
 * that array into comparable text in which a null string, an empty string and a gap stay distinct.
 */
#include "foundation/YRegex.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* kNull = nullptr;  // a group that took no part: the null string

// The group array as texts; nullopt for the null string, "?" for a hole in the array.
std::vector<std::optional<std::string>> Texts(PagedArrayC<StringC>& groups) {
    std::vector<std::optional<std::string>> texts;
    for (int i = 0; i <= groups.HighestUsed(); ++i) {
        // Without its second argument, At can give null for an index that holds no element. The
        // "?" then fails the comparison, because no expected list contains one.
        StringC* g = groups.At(i);
        if (g == nullptr) {
            texts.emplace_back("?");
        } else if (g->IsNull()) {
            texts.emplace_back(std::nullopt);
        } else {
            texts.emplace_back(g->CStr());
        }
    }
    return texts;
}

void ExpectGroups(PagedArrayC<StringC>& groups, const std::vector<const char*>& expected, const std::string& what) {
    std::vector<std::optional<std::string>> want;
    // A std::string cannot be built from a null pointer, so kNull becomes nullopt. The comparison
    // covers the number of elements too, so a surplus group at the end also fails.
    for (const char* e : expected) want.push_back(e ? std::optional<std::string>(e) : std::nullopt);
    EXPECT_EQ(Texts(groups), want) << what;
}

}  // namespace

TEST(YRegex, ExecuteBeforeInitIsNotInitialized) {
    YRegex re;
    PagedArrayC<StringC> groups;
    // With no pattern compiled, the call returns a code and leaves the array empty.
    RegexResultC r = re.Execute(StringC("abc"), groups);
    EXPECT_EQ(r.Code(), yr_NotInitialized);
    EXPECT_STREQ(r.Message(), "yr_NotInitialized");
    EXPECT_STREQ(r.Where(), "YRegex::Execute");
    EXPECT_STREQ(r.Detail(), "");
    EXPECT_EQ(groups.Count(), 0);
}

TEST(YRegex, MatchGroups) {
    struct Case {
        const char* pattern;
        int flags;
        const char* text;
        std::vector<const char*> groups;
    };
    // A group that took no part appears as the null string only when a later group matched:
    // "a(b)?(c)" keeps its gap, while "(a)|b" on "b" ends after the whole match. The last case has
    // 18 groups but expects 16 elements, the whole match and groups a to o, so p, q and r are not
    // reported.
    const Case cases[] = {
        {"a(b)?(c)", 0, "ac", {"ac", kNull, "c"}},
        {"x*", 0, "abc", {""}},                               // empty match at 0: "", not the null string
        {"a(x*)b", 0, "ab", {"ab", ""}},
        {"(a)|b", 0, "b", {"b"}},                             // only the whole match took part
        {"\\d+", 0, "abc1234def", {"1234"}},                  // a Perl class: not in POSIX regex syntax
        {"(\\w+)@(\\w+)", 0, "mail: joe@example now", {"joe@example", "joe", "example"}},
        {"abc", YREG_ICASE, "xABCx", {"ABC"}},
        {"^b$", YREG_NEWLINE, "a\nb\nc", {"b"}},
        {"a.b", YREG_DOTALL, "a\nb", {"a\nb"}},
        {"a+", YREG_UNGREEDY, "aaa", {"a"}},
        {"", 0, "anything", {""}},
        // The tool's expansion expression with the flags it passes (0x28): groups are still reported.
        {"(?s)^((%%|[^%])*)%([^%]+)%(.*)", YREG_NOSUB | YREG_NOTEOL, "a%%b %HOME% tail",
         {"a%%b %HOME% tail", "a%%b ", " ", "HOME", " tail"}},
        {".*", 0x28, "GLOBAL.param", {"GLOBAL.param"}},
        {"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)(l)(m)(n)(o)(p)(q)(r)", 0, "abcdefghijklmnopqr",
         {"abcdefghijklmnopqr", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o"}},
    };
    for (const auto& c : cases) {
        YRegex re;
        ASSERT_EQ(re.Init(StringC(c.pattern), c.flags).Code(), yr_Success) << c.pattern;
        PagedArrayC<StringC> groups;
        RegexResultC r = re.Execute(StringC(c.text), groups);
        ASSERT_EQ(r.Code(), yr_Success) << c.pattern << " on " << c.text;
        ExpectGroups(groups, c.groups, c.pattern);
    }
}

TEST(YRegex, FlagsChangeTheMatch) {
    struct Case { const char* pattern; int flags; const char* text; int code; };
    // The first three cases mirror the ICASE, NEWLINE and DOTALL cases above. Without the flag,
    // case matters, ^ matches only at the start of the text, and a dot does not match a newline.
    const Case cases[] = {
        {"abc", 0, "xABCx", yr_DoesNotMatch},
        {"^b", 0, "a\nb", yr_DoesNotMatch},
        {"a.b", 0, "a\nb", yr_DoesNotMatch},
        {"abc$", YREG_NOTEOL, "abc", yr_Success},  // matching-time flag: no effect when compiling
        {"^abc", YREG_NOTBOL, "abc", yr_Success},
    };
    for (const auto& c : cases) {
        YRegex re;
        ASSERT_EQ(re.Init(StringC(c.pattern), c.flags).Code(), yr_Success) << c.pattern;
        PagedArrayC<StringC> groups;
        EXPECT_EQ(re.Execute(StringC(c.text), groups).Code(), c.code) << c.pattern << " on " << c.text;
    }
}

TEST(YRegex, UnbalancedParenthesisIsACompilationError) {
    YRegex re;
    RegexResultC r = re.Init(StringC("a(b"), 0);
    EXPECT_EQ(r.Code(), yr_CompilationError);
    EXPECT_STREQ(r.Message(), "yr_CompilationError");
    EXPECT_STREQ(r.Where(), "YRegex::Init");
    // Only one word of the detail is looked for, so the test does not depend on the full wording.
    EXPECT_NE(std::string(r.Detail()).find("unbalanced"), std::string::npos) << r.Detail();
    PagedArrayC<StringC> groups;
    // After a failed Init, Execute answers just as it does when Init was never called.
    EXPECT_EQ(re.Execute(StringC("ab"), groups).Code(), yr_NotInitialized);

    ASSERT_EQ(re.Init(StringC("a(b)"), 0).Code(), yr_Success);  // a later Init recovers
    EXPECT_EQ(re.Execute(StringC("ab"), groups).Code(), yr_Success);
}

TEST(YRegex, FailedMatchKeepsThePreviousGroups) {
    YRegex re;
    ASSERT_EQ(re.Init(StringC("(\\d+)-(\\d+)"), 0).Code(), yr_Success);
    PagedArrayC<StringC> groups;
    ASSERT_EQ(re.Execute(StringC("10-20"), groups).Code(), yr_Success);
    // The array still holds "10-20" after this miss, so a caller must check the code before
    // reading the groups.
    RegexResultC miss = re.Execute(StringC("no digits"), groups);
    EXPECT_EQ(miss.Code(), yr_DoesNotMatch);
    EXPECT_STREQ(miss.Where(), "YRegex::Execute");
    EXPECT_STRNE(miss.Detail(), "");
    ExpectGroups(groups, {"10-20", "10", "20"}, "after a miss");
}

TEST(YRegex, MatchReplacesEveryEarlierElement) {
    YRegex re;
    ASSERT_EQ(re.Init(StringC("b"), 0).Code(), yr_Success);
    PagedArrayC<StringC> groups;
    *groups.At(3, true) = "stale";
    *groups.At(200, true) = "stale";
    // Elements 3 and 200 hold old text at this point. The pattern has no groups, so only element 0
    // may remain, with no stale text or gaps behind it.
    ASSERT_EQ(re.Execute(StringC("abc"), groups).Code(), yr_Success);
    EXPECT_EQ(groups.Count(), 1);
    ExpectGroups(groups, {"b"}, "b");
}

TEST(YRegex, ReInitReplacesThePattern) {
    YRegex re;
    PagedArrayC<StringC> groups;
    ASSERT_EQ(re.Init(StringC("x"), 0).Code(), yr_Success);
    ASSERT_EQ(re.Init(StringC(), 0).Code(), yr_Success);  // the null string compiles ""
    ASSERT_EQ(re.Init(StringC("y+"), 0).Code(), yr_Success);
    // The first pattern would match this text, so a miss shows that it is gone and not combined
    // with the new one.
    EXPECT_EQ(re.Execute(StringC("x"), groups).Code(), yr_DoesNotMatch);
    ASSERT_EQ(re.Execute(StringC("xyy"), groups).Code(), yr_Success);
    ExpectGroups(groups, {"yy"}, "y+");
}

TEST(YRegex, ResultCodeNamesAndClones) {
    struct Case { int code; const char* name; };
    const Case cases[] = {
        {0, "yr_Success"}, {1, "yr_IllegalParameter"}, {2, "yr_InternalError"}, {3, "yr_NotInitialized"},
        {4, "yr_CompilationError"}, {5, "yr_DoesNotMatch"}, {6, "yr_ILLEGAL_ERROR_CODE"}, {-1, "yr_ILLEGAL_ERROR_CODE"},
    };
    // The valid codes are 0 to 5. The values just outside at both ends, -1 and 6, get the fallback
    // name.
    for (const auto& c : cases) EXPECT_STREQ(RegexCodeName(c.code), c.name) << c.code;

    RegexResultC r(yr_DoesNotMatch, "YRegex::Execute", "no match");
    // The clone is a separate object that the caller must delete, hence the unique_ptr. The cast
    // below relies on the clone keeping its real type behind the ExceptionC pointer.
    std::unique_ptr<ExceptionC> clone(r.Clone());
    EXPECT_STREQ(clone->Message(), "yr_DoesNotMatch");
    EXPECT_STREQ(clone->Where(), "YRegex::Execute");
    EXPECT_EQ(static_cast<RegexResultC*>(clone.get())->Code(), yr_DoesNotMatch);
}

TEST(YRegex, MatchesAgreesWithExecute) {
    struct Case { const char* pattern; int flags; const char* text; };
    const Case cases[] = {
        {".*", 0, "Param1"},       {".*", 0, ""},           {"", 0, "abc"},       {".*", YREG_UTF8, "a\xff"},
        {"^Port$", 0, "Port"},     {"^Port$", 0, "MaxPort"}, {"Port", 0, "MaxPort"}, {"a.b", 0, "a\nb"},
        {".*", YREG_UTF8, "caf\xc3\xa9"},
    };
    for (const auto& c : cases) {
        YRegex re;
        ASSERT_EQ(re.Init(StringC(c.pattern), c.flags).Code(), yr_Success) << c.pattern;
        PagedArrayC<StringC> groups;
        // The table gives no expected results: what counts is that both calls agree. Under
        // YREG_UTF8 this includes a text that is not valid UTF-8, "a\xff", and one that is,
        // "caf\xc3\xa9".
        const bool executed = re.Execute(StringC(c.text), groups).Code() == yr_Success;
        EXPECT_EQ(re.Matches(StringC(c.text)), executed) << c.pattern << " on " << c.text;
    }
    YRegex none;
    // Matches returns only a bool, so a missing pattern looks the same as a plain miss.
    EXPECT_FALSE(none.Matches(StringC("abc")));
    ASSERT_EQ(none.Init(StringC(".*"), 0).Code(), yr_Success);
    // The pattern ".*" compiled just before would match "abc". The false below therefore shows
    // that a failed Init also discards the earlier pattern.
    ASSERT_NE(none.Init(StringC("(.*"), 0).Code(), yr_Success);
    EXPECT_FALSE(none.Matches(StringC("abc")));
}
