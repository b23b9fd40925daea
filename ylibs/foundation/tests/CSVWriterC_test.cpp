/*
 * Builds CSV lines from linked lists of C strings and compares them byte for byte, line end
 * included. The Line helper turns fields in reading order into the list that buildLine walks. The
 * last test passes the lines through CSVParserC, so writer and parser must agree on separator,
 * quote and doubling.
 */
#include "foundation/CSVWriterC.h"

#include "foundation/CSVParserC.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The line for fields given first to last; the list takes them last first.
std::string Line(CSVWriterC& writer, const std::vector<const char*>& fields) {
    LinkedListC<const char*> list;
    for (auto it = fields.rbegin(); it != fields.rend(); ++it) list.Add(*it);
    StringC line;
    // The result must be the caller's own string, not a copy, so calls can be chained on it.
    StringC& result = writer.buildLine(line, list);
    EXPECT_EQ(&result, &line);
    return line.CStr();
}

}  // namespace

TEST(CSVWriterC, BuildsOneLine) {
    struct Case { std::vector<const char*> fields; const char* line; };
    // A field is quoted only if it holds the separator, the quote, CR or LF; blanks do not count.
    // Quotes inside are doubled, so a lone quote becomes four. A null field is written as an empty
    // one, and a list with no fields gives no line end either.
    const Case cases[] = {
        {{"a", "b", "c"}, "a,b,c\r\n"},
        {{"x,y"}, "\"x,y\"\r\n"},
        {{"say \"hi\" now", "z"}, "\"say \"\"hi\"\" now\",z\r\n"},
        {{"\""}, "\"\"\"\"\r\n"},
        {{"a", "", "c"}, "a,,c\r\n"},
        {{"", ""}, ",\r\n"},
        {{"two\r\nlines", "lf\nonly"}, "\"two\r\nlines\",\"lf\nonly\"\r\n"},
        {{" padded ", nullptr}, " padded ,\r\n"},
        {{"gr\xc3\xbc\xc3\x9f" "e"}, "gr\xc3\xbc\xc3\x9f" "e\r\n"},
        {{}, ""},
    };
    CSVWriterC writer;
    for (const auto& c : cases) EXPECT_EQ(Line(writer, c.fields), c.line) << c.line;
}

TEST(CSVWriterC, OtherSeparatorAndQuote) {
    CSVWriterC writer;
    EXPECT_TRUE(writer.setSeparator(';'));
    EXPECT_EQ(Line(writer, {"a,b", "c;d"}), "a,b;\"c;d\"\r\n");
    EXPECT_TRUE(writer.setQuote('\''));
    // Comma and double quote are now plain text, while it's needs quotes and a doubled apostrophe.
    EXPECT_EQ(Line(writer, {"it's", "\"x\"", "e;f"}), "'it''s';\"x\";'e;f'\r\n");
}

TEST(CSVWriterC, WalksTheListToItsEnd) {
    CSVWriterC writer;
    LinkedListC<const char*> list;
    list.Add("b");
    list.Add("a");
    StringC line("old text");
    // The old text is replaced, not appended to.
    EXPECT_STREQ(writer.buildLine(line, list).CStr(), "a,b\r\n");
    EXPECT_EQ(list.Next(), nullptr);  // the cursor is left at the end
}

TEST(CSVWriterC, LinesReadBackThroughTheParser) {
    // "b,c" needs quotes only in the comma round, while the fields with a double quote need them
    // in both.
    const std::vector<std::vector<const char*>> records = {
        {"a", "b,c", "say \"hi\"", "", "last"},
        {"\"", ",", "x\"y,z"},
        {"plain"},
    };
    for (char separator : {',', ';'}) {
        CSVWriterC writer;
        writer.setSeparator(separator);
        CSVParserC parser;
        ASSERT_TRUE(parser.SetSeparator(separator));
        for (const auto& fields : records) {
            const std::string line = Line(writer, fields);
            ASSERT_TRUE(parser.ParseLine(line.c_str())) << line;
            ASSERT_EQ(parser.ColumnCount(), static_cast<int>(fields.size())) << line;
            for (size_t i = 0; i < fields.size(); ++i) {
                StringC field;
                ASSERT_TRUE(parser.GetField(static_cast<int>(i) + 1, field));
                EXPECT_STREQ(field.CStr(), fields[i]) << line;
            }
        }
    }
}
