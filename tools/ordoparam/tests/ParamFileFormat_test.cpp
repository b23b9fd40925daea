#include "ParamFileFormat.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

TEST(EscapeFieldTest, EscapesInTheFileFormat) {
    struct Case {
        const char* text;
        bool quote;
        const char* escaped;
    };
    const Case cases[] = {
        {"80", true, "'80'"},
        {"", true, "''"},
        {"it's", true, "'it''s'"},
        {"it's", false, "it''s"},
        {"a\nb", true, "'a\\nb'"},
        {"C:\\new\\table", true, "'C:\\\\new\\table'"},
        {"a\r\nb\r", true, "'a\\nb'"},
        {"  blanks  ", true, "'  blanks  '"},
        // Dropping the CR must not make an escape of a backslash and an n.
        {"\\\rn", true, "'\\\\n'"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(EscapeField(c.text, c.quote).CStr(), c.escaped) << c.text;
    }
}

TEST(EscapeFieldTest, UnescapeUndoesItInOnePass) {
    EXPECT_STREQ(UnescapeField("a\\nb").CStr(), "a\nb");
    EXPECT_STREQ(UnescapeField("C:\\\\new\\table").CStr(), "C:\\new\\table");
    EXPECT_STREQ(UnescapeField("\\\\\\n").CStr(), "\\\\n");
    EXPECT_STREQ(UnescapeField("end\\").CStr(), "end\\");

    // Every text of these characters reads back, but for a backslash before a
    // line feed, which the format cannot tell from the two characters \n.
    const char alphabet[] = {'\\', 'n', '\n', 'a', '\''};
    for (int length = 0; length <= 5; ++length) {
        int combinations = 1;
        for (int i = 0; i < length; ++i) combinations *= 5;
        for (int k = 0; k < combinations; ++k) {
            std::string text;
            for (int i = 0, rest = k; i < length; ++i, rest /= 5) text += alphabet[rest % 5];
            if (text.find("\\\n") != std::string::npos) continue;
            StringC escaped = EscapeField(text.c_str(), false);
            EXPECT_EQ(std::string(UnescapeField(StringC(escaped).Replace("''", "'", true)).CStr()), text);
        }
    }
}

TEST(CsvRecordTextTest, QuotesOnlyNamesThatNeedIt) {
    EXPECT_STREQ(CsvRecordText({"GLOBAL", "Port", "Port", "80"}).CStr(), "GLOBAL,'Port',Port,'80'\n");
    EXPECT_STREQ(CsvRecordText({"GLOBAL", "", "Port", ""}).CStr(), "GLOBAL,'',Port,''\n");
    // A name holding backslash and n is quoted, so its doubled backslash reads back.
    EXPECT_STREQ(CsvRecordText({"a\\nb", "x", "c\\nd", "v"}).CStr(), "'a\\\\nb','x','c\\\\nd','v'\n");
    EXPECT_STREQ(CsvRecordText({"site,'x'", "d", "a,b", "v"}).CStr(), "'site,''x''','d','a,b','v'\n");
    EXPECT_STREQ(CsvRecordText({"s'", "d", "c'", "v"}).CStr(), "'s''','d','c''','v'\n");
    EXPECT_STREQ(CsvRecordText({"two\nlines", "d", "c\r", "v"}).CStr(), "'two\\nlines','d','c','v'\n");
    // A leading byte-order mark is skipped at the start of an import file: quoted, it reads back.
    EXPECT_STREQ(CsvRecordText({"\xEF\xBB\xBFset", "d", "c", "v"}).CStr(), "'\xEF\xBB\xBFset','d',c,'v'\n");
}

TEST(PlainFileTest, LineEndsAreLineFeeds) {
    EXPECT_STREQ(PlainFileText("a\r\nb\rc\n").CStr(), "a\nb\rc\n");

    FILE* in = tmpfile();
    ASSERT_NE(in, nullptr);
    const std::string big(70000, 'x');
    fputs(("line\r\n" + big + "\r\nend\r").c_str(), in);
    rewind(in);
    StringC value;
    ASSERT_TRUE(ReadPlainFile(in, &value));
    EXPECT_EQ(std::string(value.CStr()), "line\n" + big + "\nend\r");
    fclose(in);
}

TEST(AutoFilePathTest, StaysInsideTheAutoPath) {
    StringC path;
    EXPECT_TRUE(AutoFilePath("out", "Port", &path));
    EXPECT_STREQ(path.CStr(), "out/Port");
    EXPECT_TRUE(AutoFilePath("", "Port", &path));
    EXPECT_STREQ(path.CStr(), "Port");
    EXPECT_TRUE(AutoFilePath("out", "..x", &path));
    for (const char* name : {"..", ".", "a/b", "/etc/passwd", "a\\b"}) {
        EXPECT_FALSE(AutoFilePath("out", name, &path)) << name;
        EXPECT_EQ(std::string(path.CStr()), std::string("out/") + name);
    }
}

}  // namespace
