#include "viewerlib/UriC.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using Items = std::vector<std::pair<std::string, std::string>>;

Items ItemsOf(const UriC& uri) {
    PagedArrayC<StringPairC> pairs;
    uri.queryItems(pairs);
    Items items;
    for (int i = pairs.NextUsed(-1); i >= 0; i = pairs.NextUsed(i)) {
        items.emplace_back(pairs.At(i)->first().CStr(), pairs.At(i)->second().CStr());
    }
    return items;
}

struct ParseCase {
    const char* text;
    const char* scheme;
    const char* user;
    const char* password;
    const char* host;
    int port;
    const char* path;
    const char* fragment;
    Items items;
    const char* rebuilt;
};

TEST(UriC, ParsesIntoPartsAndRebuilds) {
    const ParseCase cases[] = {
        {"odbc://DSN?user=U", "odbc", "", "", "DSN", 0, "", "", {{"user", "U"}}, "odbc://DSN?user=U"},
        {"s://u@h:80/a/b?x=1#f", "s", "u", "", "h", 80, "a/b", "f", {{"x", "1"}}, "s://u@h:80/a/b?x=1#f"},
        // Without "//" the first path segment is the authority.
        {"abc", "", "", "", "abc", 0, "", "", {}, "://abc"},
        {"odbc:/DSN", "odbc", "", "", "DSN", 0, "", "", {}, "odbc://DSN"},
        {"/DSN", "", "", "", "DSN", 0, "", "", {}, "://DSN"},
        {"/a/b", "", "", "", "a", 0, "b", "", {}, "://a/b"},
        {"a:b://h", "a:b", "", "", "h", 0, "", "", {}, "a:b://h"},
        // User information splits at runs of colons.
        {"s://u:p@h", "s", "u", "p", "h", 0, "", "", {}, "s://u:p@h"},
        {"s://u::p@h", "s", "u", "p", "h", 0, "", "", {}, "s://u:p@h"},
        {"s://u:p:q@h", "s", "u", "p:q", "h", 0, "", "", {}, "s://u:p:q@h"},
        {"s://:p@h", "s", "p", "", "h", 0, "", "", {}, "s://p@h"},
        {"s://u:@h", "s", "u", "", "h", 0, "", "", {}, "s://u@h"},
        {"s://h:1:2", "s", "", "", "h", 1, "", "", {}, "s://h:1:2"},
        {"s://h:x", "s", "", "", "h", 0, "", "", {}, "s://h:x"},
        // Query pieces.
        {"s://h?x=", "s", "", "", "h", 0, "", "", {{"x", ""}}, "s://h?x="},
        {"s://h?=v", "s", "", "", "h", 0, "", "", {{"", "v"}}, "s://h?=v"},
        {"s://h?a&&b", "s", "", "", "h", 0, "", "", {{"a", ""}, {"", ""}, {"b", ""}}, "s://h?a=&=&b="},
        {"s://h?&a&", "s", "", "", "h", 0, "", "", {{"", ""}, {"a", ""}}, "s://h?=&a="},
        {"s://h?a=b=c", "s", "", "", "h", 0, "", "", {{"a", "b"}}, "s://h?a=b"},
        {"s://h?k=1&k=2", "s", "", "", "h", 0, "", "", {{"k", "1"}, {"k", "2"}}, "s://h?k=1&k=2"},
        {"s://h?n=a%26b%3d%25%20c", "s", "", "", "h", 0, "", "", {{"n", "a&b=% c"}}, "s://h?n=a%26b%3D%25 c"},
        // A "%" without two hex digits, and "%00", stay as they are.
        {"s://h?a=%zz&b=%4&c=%&d=%4g&e=%00", "s", "", "", "h", 0, "", "",
         {{"a", "%zz"}, {"b", "%4"}, {"c", "%"}, {"d", "%4g"}, {"e", "%00"}},
         "s://h?a=%25zz&b=%254&c=%25&d=%254g&e=%2500"},
        // The fragment stops at a line feed.
        {"s://h#frag\nmore", "s", "", "", "h", 0, "", "frag", {}, "s://h#frag"},
        {"", "", "", "", "", 0, "", "", {}, "://"},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.text);
        UriC uri;
        ASSERT_TRUE(uri.parse(c.text));
        EXPECT_STREQ(uri.scheme().CStr(), c.scheme);
        EXPECT_STREQ(uri.user().CStr(), c.user);
        EXPECT_STREQ(uri.password().CStr(), c.password);
        EXPECT_STREQ(uri.host().CStr(), c.host);
        EXPECT_EQ(uri.port(), c.port);
        EXPECT_STREQ(uri.path().CStr(), c.path);
        EXPECT_STREQ(uri.fragment().CStr(), c.fragment);
        EXPECT_EQ(ItemsOf(uri), c.items);
        EXPECT_STREQ(uri.toString().CStr(), c.rebuilt);
    }
}

TEST(UriC, ParseReplacesEveryPart) {
    UriC uri(StringC("s://u:p@h:1/a?x=1#f"));
    ASSERT_TRUE(uri.parse("t://g"));
    EXPECT_STREQ(uri.toString().CStr(), "t://g");
    EXPECT_TRUE(ItemsOf(uri).empty());
}

TEST(UriC, RandomQueryBytesSurviveTheTextForm) {
    std::mt19937 random(20160314);
    std::uniform_int_distribution<int> byte(1, 255);
    std::uniform_int_distribution<int> length(0, 24);
    for (int round = 0; round < 300; ++round) {
        UriC written;
        written.setScheme("odbc");
        written.setHost("DSN");
        Items expected;
        const int count = 1 + round % 4;
        for (int i = 0; i < count; ++i) {
            std::string key = std::to_string(i);
            std::string value;
            for (int n = length(random); n > 0; --n) key += static_cast<char>(byte(random));
            for (int n = length(random); n > 0; --n) value += static_cast<char>(byte(random));
            written.addQueryItem(key.c_str(), value.c_str());
            expected.emplace_back(key, value);
        }
        const StringC text = written.toString();
        UriC read(text);
        EXPECT_STREQ(read.host().CStr(), "DSN") << text.CStr();
        EXPECT_EQ(ItemsOf(read), expected) << text.CStr();
        for (const auto& [key, value] : expected) EXPECT_EQ(read.queryItem(key.c_str()).CStr(), value);
    }
}

TEST(UriC, EscapesOnlyTheReservedSetInQueryItems) {
    UriC uri;
    uri.setHost("DSN");
    uri.addQueryItem("k", ":/?#[]@!$&'()+,;=~\\{}|<>`\"^%");
    uri.addQueryItem("plain", "a b*-._\xC3\xA9\x7F");
    EXPECT_STREQ(uri.toString().CStr(),
                 "://DSN?k=%3A%2F%3F%23%5B%5D%40%21%24%26%27%28%29%2B%2C%3B%3D%7E%5C%7B%7D%7C%3C%3E%60%22%5E%25"
                 "&plain=a b*-._\xC3\xA9\x7F");
}

TEST(UriC, QueryItemsByKey) {
    UriC uri(StringC("s://h?k=1&a=x&k=2&K=3"));
    EXPECT_STREQ(uri.queryItem("k").CStr(), "2");
    EXPECT_STREQ(uri.queryItem("K").CStr(), "3");
    EXPECT_STREQ(uri.queryItem("missing").CStr(), "");
    uri.addQueryItem("k", "4");
    EXPECT_EQ(ItemsOf(uri), (Items{{"a", "x"}, {"K", "3"}, {"k", "4"}}));
    uri.removeQueryItem("k");
    uri.addQueryItem("b", "5");
    EXPECT_EQ(ItemsOf(uri), (Items{{"a", "x"}, {"K", "3"}, {"b", "5"}}));
    EXPECT_STREQ(uri.toString().CStr(), "s://h?a=x&K=3&b=5");
}

TEST(UriC, SettersBuildTheText) {
    UriC uri;
    PagedArrayC<StringC> parts;
    *parts.At(0, true) = "jdbc";
    *parts.At(3, true) = "odbc";
    uri.setSchemeParts(parts);
    uri.setUser("u");
    uri.setPassword("p w");
    uri.setHost("h");
    uri.setPort(-5);
    uri.setPath("x/y");
    uri.setFragment("f");
    EXPECT_STREQ(uri.toString().CStr(), "jdbc:odbc://u:p w@h:-5/x/y#f");
    uri.setPort(0);
    uri.setUser("");
    EXPECT_STREQ(uri.toString().CStr(), "jdbc:odbc://:p w@h/x/y#f");
    uri.setSchemeParts(PagedArrayC<StringC>());
    EXPECT_STREQ(uri.scheme().CStr(), "");
}

// Used elements are joined in index order, a null or empty one included.
TEST(UriC, SchemePartsAreJoinedByPosition) {
    struct Case {
        std::vector<std::pair<int, const char*>> parts;  // a null text leaves the element null
        const char* scheme;
    };
    const Case cases[] = {
        {{{0, nullptr}, {1, "x"}}, ":x"},
        {{{0, ""}, {1, "x"}}, ":x"},
        {{{2, nullptr}, {5, "x"}, {7, nullptr}}, ":x:"},
        {{{0, "a"}, {1, ""}, {2, "b"}}, "a::b"},
        {{{4, "only"}}, "only"},
        {{{0, nullptr}}, ""},
    };
    for (const Case& c : cases) {
        PagedArrayC<StringC> parts;
        for (const auto& [index, text] : c.parts) {
            StringC* part = parts.At(index, true);
            if (text != nullptr) *part = text;
        }
        UriC uri;
        uri.setSchemeParts(parts);
        EXPECT_STREQ(uri.scheme().CStr(), c.scheme) << c.scheme;
    }
}

TEST(UriC, PartialStringCopiesTheChosenParts) {
    const UriC uri(StringC("odbc://usr:secret@DSN:08/path?a=1&b=2&a=3#frag"));
    struct Case {
        uint32_t word0, word1;
        const char* expected;
    };
    const Case cases[] = {
        {0, 0, "://"},
        {URI_PART_HOST, 0, "://DSN"},
        {URI_PART_SCHEME | URI_PART_HOST | URI_PART_QUERY, 0, "odbc://DSN?b=2&a=3"},
        {URI_PART_USER | URI_PART_HOST, URI_PART_PORT, "://usr@DSN:8"},
        {~0u, ~0u, "odbc://usr@DSN:8?b=2&a=3#frag"},
    };
    for (const Case& c : cases) {
        UriPartFlags flags;
        flags.word[0] = c.word0;
        flags.word[1] = c.word1;
        EXPECT_STREQ(uri.toPartialString(flags).CStr(), c.expected);
    }
    UriPartFlags port;
    port.word[1] = URI_PART_PORT;
    EXPECT_STREQ(UriC(StringC("s://h:abc")).toPartialString(port).CStr(), "://");
}

// A data source name is written as the host without escaping, so a name
// holding one of these characters does not come back from its text.
TEST(UriC, DataSourceNamesWithDelimitersDoNotSurvive) {
    struct Case {
        const char* dsn;
        const char* host;
        const char* user;
        const char* path;
        const char* fragment;
        const char* userItem;
    };
    const Case cases[] = {
        {"my?dsn", "my", "", "", "", ""},
        {"my#dsn", "my", "", "", "dsn?user=U", ""},
        {"my/dsn", "my", "", "dsn", "", "U"},
        {"my@dsn", "dsn", "my", "", "", "U"},
        {"my:dsn", "my", "", "", "", "U"},
        {"my dsn", "my dsn", "", "", "", "U"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dsn);
        UriC written;
        written.setScheme("odbc");
        written.setHost(c.dsn);
        written.addQueryItem("user", "U");
        UriC read(written.toString());
        EXPECT_STREQ(read.host().CStr(), c.host);
        EXPECT_STREQ(read.user().CStr(), c.user);
        EXPECT_STREQ(read.path().CStr(), c.path);
        EXPECT_STREQ(read.fragment().CStr(), c.fragment);
        EXPECT_STREQ(read.queryItem("user").CStr(), c.userItem);
    }
}

}  // namespace
