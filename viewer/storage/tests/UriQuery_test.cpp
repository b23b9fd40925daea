/*
 * Checks that replaceValues passes each value of a named query parameter to a callback and builds
 * the new URI from its answers, leaving the rest untouched, and that a refusing callback makes the
 * call fail.
 */
#include "storage/UriQuery.h"

#include <gtest/gtest.h>

namespace {

// Each value of "pass" is wrapped in [ ]; everything else stays as written.
TEST(UriQuery, FindsEveryPassValueOfTheQueryPart) {
    // A value runs from the first '=' after the exact name to the next '&', '#' or the end, so
    // "a=b?c" is one value. A name without '=' or before the '?' is left alone.
    const std::pair<const char*, const char*> cases[] = {
        {"odbc://DSN?user=u&pass=secret", "odbc://DSN?user=u&pass=[secret]"},
        {"odbc://DSN?pass=secret&user=u", "odbc://DSN?pass=[secret]&user=u"},
        {"odbc://DSN?user=u&pass=", "odbc://DSN?user=u&pass=[]"},
        {"odbc://DSN?user=u&pass=a=b?c", "odbc://DSN?user=u&pass=[a=b?c]"},
        {"odbc://DSN?pass=one&pass=two", "odbc://DSN?pass=[one]&pass=[two]"},
        {"odbc://DSN?pass=s%26x#pass=frag", "odbc://DSN?pass=[s%26x]#pass=frag"},
        {"odbc://DSN?user=pass&password=x&passx=y&xpass=z", "odbc://DSN?user=pass&password=x&passx=y&xpass=z"},
        {"odbc://DSN?pass&user=u", "odbc://DSN?pass&user=u"},
        {"odbc://pass=DSN", "odbc://pass=DSN"},
        {"odbc://DSN?", "odbc://DSN?"},
        {"", ""},
    };
    for (const auto& [uri, expected] : cases) {
        StringC out;
        ASSERT_TRUE(UriQuery::replaceValues(
            StringC(uri), "pass",
            [](const StringC& value, StringC& replacement) {
                replacement = StringC("[") + value + "]";
                // True accepts the replacement; false would fail the whole call.
                return true;
            },
            out))
            << uri;
        EXPECT_STREQ(out.CStr(), expected) << uri;
    }
}

TEST(UriQuery, AFailedChangeFailsTheWhole) {
    StringC out("unchanged");
    EXPECT_FALSE(UriQuery::replaceValues(
        StringC("odbc://DSN?pass=x"), "pass", [](const StringC&, StringC&) { return false; }, out));
    // On failure the output keeps its earlier text.
    EXPECT_STREQ(out.CStr(), "unchanged");
}

}  // namespace
