/*
 * Checks that ExpandEnvironment replaces %NAME% with the variable's value and %% with one percent
 * sign, in short texts, long ones and megabytes. Each test sets the variables it reads; setenv
 * changes the whole process and is not undone here, so no test may count on an earlier value.
 */
#include "ExpandEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "foundation/tests/Sanitizers.h"

namespace {

TEST(ExpandEnvironmentTest, ReplacesReferences) {
    setenv("HOME", "/home/u", 1);
    setenv("PCT", "50%%", 1);
    unsetenv("UNSET");
    struct Case {
        const char* text;
        const char* expanded;
    };
    // An unset name loses only its percent signs and an unclosed % stays. A doubled percent inside
    // a value shrinks too: PCT holds 50%%, yet x%PCT% gives x50%.
    const Case cases[] = {
        {"a%HOME%b", "a/home/ub"},
        {"100%%", "100%"},
        {"%UNSET%", "UNSET"},
        {"a%%b%HOME%", "a%b/home/u"},
        {"no reference", "no reference"},
        {"", ""},
        {"%HOME%%HOME%", "/home/u/home/u"},
        {"%HOME", "%HOME"},
        {"50%", "50%"},
        {"x%PCT%", "x50%"},
        {"line\n%HOME%\n", "line\n/home/u\n"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(ExpandEnvironment(c.text).CStr(), c.expanded) << c.text;
    }
}

TEST(ExpandEnvironmentTest, LongValues) {
    setenv("HOME", "/home/u", 1);
    const std::string filler(31000, 'x');
    EXPECT_EQ(std::string(ExpandEnvironment((filler + "%HOME%").c_str()).CStr()), filler + "/home/u");
    EXPECT_EQ(std::string(ExpandEnvironment(filler.c_str()).CStr()), filler);
}

// Megabytes with a reference every few bytes: the time grows with the length
// (a quadratic expansion takes minutes here). Under ThreadSanitizer, which
// watches every byte touched, the linear one takes some seconds already.
constexpr double kLinearSecondsBound = kThreadSanitizer ? 60.0 : 10.0;

TEST(ExpandEnvironmentTest, MegabyteValuesWithManyReferences) {
    setenv("HOME", "/home/u", 1);
    std::string text;
    std::string expected;
    while (text.size() < (4u << 20)) {
        // Both strings grow by ten characters a round. Of the three percent signs in a row, the
        // first closes the reference and the other two make one.
        text += "ab%HOME%%%";
        expected += "ab/home/u%";
    }
    const auto start = std::chrono::steady_clock::now();
    const StringC expanded = ExpandEnvironment(text.c_str());
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), kLinearSecondsBound);
    // A plain comparison keeps a failure from printing both megabyte strings.
    EXPECT_TRUE(expanded.CStr() == expected);
}

}  // namespace
