/*
 * Checks that the quick in-place split of a log line gives the same fields as the full CSV parser.
 * Split and Parsed each run one of the two ways on the same line and hand the result to Kept,
 * which turns it into strings that own their text. Two tests compare these lists, on fixed lines
 * and on random ones. Another checks that lines with quotes, control bytes, non-ASCII bytes or too
 * great a length are refused.
 */
#include "sources/TavoLineFields.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// The count and the kept fields, as text.
std::vector<std::string> Kept(const TavoLineFields& fields) {
    // The column count comes first, so even a line without kept fields gives a non-empty list. An
    // empty list from Split therefore means a refusal, and can't equal a result of Parsed.
    std::vector<std::string> out{std::to_string(fields.ColumnCount())};
    const char* text = nullptr;
    int length = 0;
    for (int n = 1; fields.GetField(n, &text, &length); ++n) {
        EXPECT_EQ(text[length], '\0') << "field " << n;
        out.emplace_back(text, static_cast<size_t>(length));
    }
    return out;
}

// What the parser makes of the line, through the same view.
std::vector<std::string> Parsed(const std::string& line) {
    CSVParserC parser;
    EXPECT_TRUE(parser.ParseLine(line.c_str()));
    TavoLineFields fields;
    fields.Take(parser);
    return Kept(fields);
}

// Splits a copy of the line; empty when the plain split refuses it.
std::vector<std::string> Split(const std::string& line) {
    std::string copy = line;
    TavoLineFields fields;
    if (!fields.SplitPlain(copy.data(), static_cast<int>(copy.size()))) {
        // A split that gave up halfway would leave a damaged line for the parser.
        EXPECT_EQ(copy, line) << "a refused line stays as it was";
        return {};
    }
    return Kept(fields);
}

TEST(TavoLineFields, PlainLinesSplitAsTheParserSplitsThem) {
    const std::string lines[] = {
        "20160314,09:05,HOSTA,1,2,3,HSES+,GUEST1",
        "20160314,09:05,HOSTA,1,2,3,HCON+",
        "20160314,09:05,HOSTA,1,2,3,HCON+,",
        "20160314,09:05,HOSTA,1,2,3,HCON+, ",
        "20160314,09:05,HOSTA,1,2,3,HCON+,\t \t",
        "20160314,09:05,HOSTA,1,2,3,HSES+,a,b,c",
        "20160314,09:05,HOSTA,1,2,3,HSES+,a,b,",
        "20160314,09:05,HOSTA,1,2,3,HSES+,a,b, ",
        " 20160314 , 09:05\t,\tHOST A ,,  ,3,H SES+ ,  arg with  blanks  ",
        ",,,,,,,,",
        ", , , , , , , , ",
        "  ,x",
        "a",
        "  a  ",
        "a,",
        "a, ",
        "",
        "   ",
        std::string(31997, 'x'),
    };
    for (const std::string& line : lines) {
        SCOPED_TRACE(line.substr(0, 80));
        EXPECT_EQ(Split(line), Parsed(line));
    }
}

TEST(TavoLineFields, LinesThePlainSplitCannotTakeAreLeftToTheParser) {
    // The line with a NUL byte is given its length, since a bare literal would end there. The last
    // line has 31999 characters; one of 31997 is still split above.
    const std::string lines[] = {
        "20160314,09:05,\"HOST,A\",1,2,3,HCON+",
        "20160314,09:05,HOSTA,1,2,3,HCON+\r",
        "20160314,09:05,H\xC3\xB6st,1,2,3,HCON+",
        "20160314,09:05,M\xFCller,1,2,3,HCON+",
        std::string("20160314,09:05,H\0ST,1,2,3,HCON+", 32),
        "20160314,09:05,H\x1BST,1,2,3,HCON+",
        "x," + std::string(31997, 'x'),  // a field could reach the parser's limit
    };
    for (const std::string& line : lines) {
        SCOPED_TRACE(line.substr(0, 80));
        EXPECT_TRUE(Split(line).empty());
    }
}

// Short lines of commas, blanks, tabs and letters, every one a plain line.
TEST(TavoLineFields, RandomPlainLinesSplitAsTheParserSplitsThem) {
    std::mt19937 random(11);
    // Five characters plus the terminating NUL, which the remainder by 5 below keeps out.
    const char alphabet[] = ", \tab";
    for (int i = 0; i < 20000; ++i) {
        std::string line(random() % 32, ' ');
        for (char& c : line) c = alphabet[random() % 5];
        SCOPED_TRACE("[" + line + "]");
        ASSERT_EQ(Split(line), Parsed(line));
    }
}

}  // namespace
