/*
 * Feeds single lines to the CSV parser and compares the fields it keeps with expected lists. A
 * parser is configured first, then ParseLine replaces its fields, and GetField reads them by
 * number from 1. Besides splitting, the tests cover the length limit, reuse of one parser for
 * lines of very different size, and the trace output. Tracing is switched through global calls, so
 * the tests that use it turn it off again before they end.
 */
#include "foundation/CSVParserC.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/StringC.h"
#include "foundation/Trace.h"

namespace {

// Reads from field 1 until GetField refuses a number, then checks that ColumnCount agrees with the
// fields found.
std::vector<std::string> Fields(CSVParserC& parser) {
    std::vector<std::string> fields;
    StringC field;
    for (int n = 1; parser.GetField(n, field); ++n) fields.emplace_back(field.CStr());
    EXPECT_EQ(static_cast<int>(fields.size()), parser.ColumnCount());
    return fields;
}

// One line and the fields it must give. Rows are filled by position, so the order of the members
// matters, and a row names settings only as far as the last one it changes.
struct Case {
    const char* line;
    std::vector<std::string> fields;
    char quote = '"';
    char separator = ',';
    bool trim = true;
    bool skipEmpty = false;
};

}  // namespace

TEST(CSVParserC, SplitsLinesIntoFields) {
    // Less obvious rules in these rows: one blank between a closing quote and the separator is
    // swallowed, but a second one, or another character, yields an extra empty field ("'ab'c,d"
    // gives ab, empty, d). A quote inside an unquoted field is dropped, a field whose quote is
    // never closed is lost, and CR or LF ends the line. Trimming also reaches inside quotes. With
    // a blank as separator, "'a'  b" has an empty field between its two blanks.
    const Case cases[] = {
        {"a,b,c", {"a", "b", "c"}},
        {"a,,c", {"a", "", "c"}},
        {"a,b,", {"a", "b", ""}},
        {"a,,c", {"a", "c"}, '"', ',', true, true},
        {",a", {"", "a"}, '"', ',', true, true},
        {"\"a,b\",c", {"a,b", "c"}},
        {"'x,y',z", {"x,y", "z"}, '\''},
        {"'a''b'", {"a'b"}, '\''},
        {"'a' ,b", {"a", "b"}, '\''},
        {"'a'  ,b", {"a", "", "b"}, '\''},
        {"  a  ,b", {"a", "b"}},
        {"  a  ,b", {"  a  ", "b"}, '"', ',', false},
        {"' x ',y", {"x", "y"}, '\''},
        {"' x ',y", {" x ", "y"}, '\'', ',', false},
        {"  'a b'  ", {"a b"}, '\''},
        {"ab'c", {"abc"}, '\''},
        {"'ab'c,d", {"ab", "", "d"}, '\''},
        {"a,'b", {"a"}, '\''},
        {"", {}},
        {"a\r\nb", {"a"}},
        {"a\nb,c", {"a"}},
        {"a\tb c", {"a", "b c"}, '"', '\t'},
        {"'a' b", {"a", "b"}, '\'', ' '},
        {"'a'  b", {"a", "", "b"}, '\'', ' '},
    };
    for (const auto& c : cases) {
        CSVParserC parser;
        // Asserted because a refused setting would leave the old character in force and the row
        // would test something else.
        ASSERT_TRUE(parser.SetQuote(c.quote));
        ASSERT_TRUE(parser.SetSeparator(c.separator));
        parser.trimLeading = parser.trimTrailing = c.trim;
        parser.skipEmpty = c.skipEmpty;
        EXPECT_TRUE(parser.ParseLine(c.line));
        EXPECT_EQ(Fields(parser), c.fields) << '[' << c.line << ']';
    }
}

TEST(CSVParserC, NextLineDropsPreviousFields) {
    CSVParserC parser;
    parser.ParseLine("a,b,c");
    parser.ParseLine("x");
    StringC field;
    EXPECT_EQ(parser.ColumnCount(), 1);
    // Field 2 existed in the line before; it must not stay readable. Numbers start at 1, so 0 is
    // refused too.
    EXPECT_FALSE(parser.GetField(2, field));
    EXPECT_FALSE(parser.GetField(0, field));
    ASSERT_TRUE(parser.GetField(1, field));
    EXPECT_STREQ(field.CStr(), "x");
    // A null line parses like an empty one: success with no fields.
    EXPECT_TRUE(parser.ParseLine(nullptr));
    EXPECT_EQ(parser.ColumnCount(), 0);
}

std::string Repeat(const std::string& text, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += text;
    return out;
}

// The limit counts UTF-8 characters, and a character is never split.
TEST(CSVParserC, LongFieldStopsTheLine) {
    // A field may hold this many characters. The one that would exceed it ends parsing, so the
    // field is cut there and the ",b" behind it is lost, though ParseLine still returns true. With
    // limit - 1 letters x, one two-byte character still fits and the second does not. In the last
    // row the trimmed blank does not count towards the limit.
    const int limit = CSVParserC::kBufferSize - 1;
    const std::string x = Repeat("x", limit);
    struct Case {
        std::string line;
        std::vector<std::string> fields;
    } cases[] = {
        {x + "yz,b", {x}},
        {Repeat("\xC3\xA4", 20000) + ",b", {Repeat("\xC3\xA4", 20000), "b"}},
        {Repeat("x", limit - 1) + "\xC3\xA4\xC3\xA4,b", {Repeat("x", limit - 1) + "\xC3\xA4"}},
        {Repeat("\xE2\x82\xAC", limit) + "\xF0\x9F\x98\x80,b", {Repeat("\xE2\x82\xAC", limit)}},
        {"a, " + Repeat("\xF0\x9F\x98\x80", limit + 1), {"a", Repeat("\xF0\x9F\x98\x80", limit)}},
    };
    // One parser takes all the lines, so a line that was cut short must not affect the next.
    CSVParserC parser;
    for (const Case& c : cases) {
        EXPECT_TRUE(parser.ParseLine(c.line.c_str()));
        EXPECT_EQ(Fields(parser), c.fields) << c.line.substr(0, 20);
    }
}

TEST(CSVParserC, SeparatorAndQuoteMustDiffer) {
    CSVParserC parser;
    EXPECT_FALSE(parser.SetSeparator('"'));
    EXPECT_EQ(parser.Separator(), ',');
    EXPECT_FALSE(parser.SetQuote(','));
    EXPECT_EQ(parser.Quote(), '"');
    EXPECT_TRUE(parser.SetQuote('\''));
    // The double quote is free as a separator only now that the quote character has changed.
    EXPECT_TRUE(parser.SetSeparator('"'));
}

TEST(CSVParserC, TracesEveryStep) {
    std::vector<std::string> lines;
    SetTraceWriter([&](std::string_view line) { lines.emplace_back(line); });
    DebugStreamC::Enable(1);
    SetDebugLevelMask(3, TRACE_MASK_CSV);
    // Drops anything written while tracing was being switched on, so only the parser's lines are
    // compared.
    lines.clear();
    CSVParserC parser;
    parser.ParseLine("a");
    std::vector<std::string> atLevel3 = lines;
    SetDebugLevelMask(2, TRACE_MASK_CSV);
    size_t before = lines.size();
    parser.ParseLine("b");
    size_t after = lines.size();
    // Tracing is restored before the checks; the writer refers to the local vector and must be
    // detached before that goes away.
    DebugStreamC::Enable(0);
    SetDebugLevelMask(0, TRACE_MASK_DEFAULT);
    SetTraceWriter(nullptr);
    // The line "a" causes two events, the character and the end of the line. Each writes the state
    // with its event, then the state reached.
    const std::vector<std::string> expected = {
        "CSV BEFORE_ENTRY : CHARACTER\n",
        "CSV IN_ENTRY\n",
        "CSV IN_ENTRY : END_PARSE\n",
        "CSV BEFORE_ENTRY\n",
    };
    EXPECT_EQ(atLevel3, expected);
    EXPECT_EQ(after, before);  // the machine traces at level 3
}

TEST(CSVParserC, FieldsReadWithoutACopy) {
    CSVParserC parser;
    ASSERT_TRUE(parser.ParseLine(" a , \"b,c\" ,,d"));
    const std::vector<std::string> expected = {"a", "b,c", "", "d"};
    for (int n = 1; n <= 4; ++n) {
        const char* text = nullptr;
        int length = -1;
        ASSERT_TRUE(parser.GetField(n, &text, &length));
        EXPECT_EQ(std::string(text, length), expected[n - 1]);
        // The text is followed by a zero byte, so it can be used with its length or as a C string.
        EXPECT_EQ(text[length], '\0');
    }
    const char* text = "untouched";
    // A refused number leaves the caller's pointer as it was, and the output pointers may be null.
    EXPECT_FALSE(parser.GetField(5, &text, nullptr));
    EXPECT_FALSE(parser.GetField(0, nullptr, nullptr));
    EXPECT_STREQ(text, "untouched");
}

// Lines far longer than the last ones, and a short one after them, keep every field.
TEST(CSVParserC, ManyFieldsAndLongLinesInTurn) {
    CSVParserC parser;
    // The sizes go up and down so that storage has to grow and is then reused for less. The last
    // field is checked: of 5000 fields it reads f4999.
    for (int fields : {3, 5000, 2, 200000, 1}) {
        std::string line;
        for (int i = 0; i < fields; ++i) line += (i ? ",f" : "f") + std::to_string(i);
        ASSERT_TRUE(parser.ParseLine(line.c_str()));
        ASSERT_EQ(parser.ColumnCount(), fields);
        StringC field;
        ASSERT_TRUE(parser.GetField(fields, field));
        EXPECT_EQ(field.CStr(), "f" + std::to_string(fields - 1));
    }
}

// A traced line goes through the machine itself; it must split as an untraced one does.
TEST(CSVParserC, TracedAndUntracedLinesSplitAlike) {
    // Covers doubled quotes, an empty field, an unclosed quote, text behind a closing quote, an
    // empty line, and a field that reaches the limit with its first two-byte character.
    const std::string lines[] = {"'a''b' , c,,'d' e", "  x  ,'y", "'q'r,s", "",
                                 Repeat("x", CSVParserC::kBufferSize - 2) + "\xC3\xA4\xC3\xA4,b"};
    for (const std::string& text : lines) {
        const char* line = text.c_str();
        CSVParserC parser;
        parser.SetQuote('\'');
        parser.trimLeading = false;
        parser.skipEmpty = true;
        parser.ParseLine(line);
        const std::vector<std::string> untraced = Fields(parser);
        // The writer discards the text, but tracing is on, so the second parse of the same line by
        // the same parser takes the traced path.
        SetTraceWriter([](std::string_view) {});
        DebugStreamC::Enable(1);
        SetDebugLevelMask(3, TRACE_MASK_CSV);
        parser.ParseLine(line);
        DebugStreamC::Enable(0);
        SetDebugLevelMask(0, TRACE_MASK_DEFAULT);
        SetTraceWriter(nullptr);
        EXPECT_EQ(Fields(parser), untraced) << text.substr(0, 20);
    }
}
