/*
 * Feeds short texts through a temporary file into the CSV reader and checks the kind of line, the
 * number of columns and the four fields it yields. Most tests go through Reader::Split, which
 * reads one line and keeps the outcome in record, kind and columns for the checks that follow.
 * Random lines are compared with what CSVParserC makes of the same text, long lines are read one
 * after another from a single file, and records written by CsvRecordText must come back with the
 * same names.
 */
#include "ParamCsvReaderC.h"
#include "ParamFileFormat.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

namespace {

// Reads text as a file and splits its first line.
class Reader {
public:
    // The write leaves the position at the end of the file. Without the rewind, the first ReadLine
    // would find nothing to read.
    explicit Reader(const std::string& text) : file_(tmpfile()) {
        fwrite(text.data(), 1, text.size(), file_);
        rewind(file_);
    }
    ~Reader() { fclose(file_); }
    bool Next(bool* tooLong) { return reader.ReadLine(file_, tooLong); }
    // The line goes through a second Reader with a file of its own, so this object's file and
    // reader stay untouched. Only record, kind and columns are filled here; reader.ColumnCount()
    // of this object knows nothing of the line. That is why the tests can start from an empty
    // Reader and split many lines with it.
    ParamCsvReaderC::LineKind Split(const std::string& line) {
        Reader one(line);
        bool tooLong = false;
        one.Next(&tooLong);
        kind = one.reader.Split(&record);
        columns = one.reader.ColumnCount();
        return kind;
    }

    ParamCsvReaderC reader;
    ParamRecordC record;
    ParamCsvReaderC::LineKind kind = ParamCsvReaderC::LINE_PARSE_ERROR;
    int columns = 0;

private:
    FILE* file_;
};

// Joins the fields in column order, so one comparison covers a whole record and a mismatch shows
// which field differs.
std::string Fields(const ParamRecordC& r) {
    return std::string(r.setName.CStr()) + "|" + r.displayName.CStr() + "|" + r.codeName.CStr() + "|" +
           r.value.CStr();
}

TEST(ParamCsvReaderTest, TrimsOutsideQuotesOnly) {
    struct Case {
        const char* line;
        const char* fields;
    };
    // An empty display name, quoted or not, is replaced by the code name, while an empty value
    // stays empty. The characters backslash and n become a line feed in a quoted value but are
    // kept in a display name: with a\nb in both columns, only the value is broken into two lines.
    const Case cases[] = {
        {"GLOBAL,'Port',Port,'80'", "GLOBAL|Port|Port|80"},
        {" GLOBAL\t, 'Port' ,\tPort ,'80'", "GLOBAL|Port|Port|80"},
        {"GLOBAL,' Port ',Port,'  80  '", "GLOBAL| Port |Port|  80  "},
        {"GLOBAL,'',Port,''", "GLOBAL|Port|Port|"},
        {"GLOBAL,,Port,x", "GLOBAL|Port|Port|x"},
        {"GLOBAL,'it''s',Port,'it''s'", "GLOBAL|it's|Port|it's"},
        {"GLOBAL,'a\\nb',Port,'a\\nb\\\\nc'", "GLOBAL|a\\nb|Port|a\nb\\nc"},
        // Quoted names are unescaped like values, unquoted ones are taken as they are.
        {"'site,''x''\\n','d','a,b\\n',v", "site,'x'\n|d|a,b\n|v"},
        {"s\\n,d,c\\n,v", "s\\n|d|c\\n|v"},
        {"GLOBAL,'Port',Port,'80'\r", "GLOBAL|Port|Port|80"},
    };
    for (const Case& c : cases) {
        Reader r("");
        EXPECT_EQ(r.Split(c.line), ParamCsvReaderC::LINE_RECORD) << c.line;
        EXPECT_EQ(Fields(r.record), c.fields) << c.line;
    }
}

TEST(ParamCsvReaderTest, CountsColumns) {
    Reader r("");
    EXPECT_EQ(r.Split(""), ParamCsvReaderC::LINE_EMPTY);
    // A carriage return at the end of the line is not content, so this line is as empty as the one
    // before.
    EXPECT_EQ(r.Split("\r"), ParamCsvReaderC::LINE_EMPTY);
    EXPECT_EQ(r.Split("a,b,c"), ParamCsvReaderC::LINE_COLUMN_COUNT);
    EXPECT_EQ(r.columns, 3);
    // The comma at the end opens a fifth, empty field.
    EXPECT_EQ(r.Split("a,b,c,d,"), ParamCsvReaderC::LINE_COLUMN_COUNT);
    EXPECT_EQ(r.columns, 5);
    // An unquoted comma in a name splits it.
    EXPECT_EQ(r.Split("site,x,'d',c,'v'"), ParamCsvReaderC::LINE_COLUMN_COUNT);
    // Two blanks after a closing quote, or one at the end of the line, end one more field.
    EXPECT_EQ(r.Split("s,'d'  ,c,'v'"), ParamCsvReaderC::LINE_COLUMN_COUNT);
    EXPECT_EQ(r.columns, 5);
    EXPECT_EQ(r.Split("s,'d',c,'v' "), ParamCsvReaderC::LINE_COLUMN_COUNT);
    EXPECT_EQ(r.columns, 5);
}

// The reader's fields are the parser's, trimmed where the parser's own
// trimming would trim them, except inside quotes.
TEST(ParamCsvReaderTest, FollowsTheParsersFieldsOnAnyLine) {
    // The fixed seed gives the same 5000 lines in each run, so a failure can be repeated.
    std::mt19937 random(7);
    const char alphabet[] = {'a', ',', '\'', ' ', '\t', 'b'};
    CSVParserC trimming;
    trimming.SetQuote('\'');
    for (int round = 0; round < 5000; ++round) {
        std::string line;
        const int length = static_cast<int>(random() % 14);
        for (int i = 0; i < length; ++i) line += alphabet[random() % sizeof alphabet];
        Reader r("");
        const ParamCsvReaderC::LineKind kind = r.Split(line);
        ASSERT_TRUE(trimming.ParseLine(line.c_str()));
        ASSERT_EQ(r.columns, trimming.ColumnCount()) << "[" << line << "]";
        // Lines that are no record have only their column count compared, since their fields are
        // not for use.
        if (kind != ParamCsvReaderC::LINE_RECORD) continue;
        StringC set;
        StringC code;
        trimming.GetField(1, set);
        trimming.GetField(3, code);
        // Quoted fields keep their blanks, so they may be longer.
        const std::string readSet = r.record.setName.CStr();
        const std::string readCode = r.record.codeName.CStr();
        EXPECT_NE(readSet.find(set.CStr()), std::string::npos) << "[" << line << "]";
        EXPECT_NE(readCode.find(code.CStr()), std::string::npos) << "[" << line << "]";
        // The first character that is neither blank nor tab decides whether the set name is
        // quoted. An unquoted name must equal the parser's trimmed field exactly.
        const bool quotedSet = line.find_first_not_of(" \t") != std::string::npos &&
                               line[line.find_first_not_of(" \t")] == '\'';
        if (!quotedSet) {
            EXPECT_EQ(readSet, set.CStr()) << "[" << line << "]";
        }
    }
}

TEST(ParamCsvReaderTest, RefusesOverlongLinesWhole) {
    // The first two lines have the longest allowed length, one ended by a line feed and one by CR
    // and LF, so the CR does not count towards the limit. The third is one character longer, and
    // the fourth is longer than the whole buffer.
    const int fits = ParamCsvReaderC::kLineBuffer - 2;  // 31998 characters
    const std::string text = std::string(fits, 'a') + "\n" + std::string(fits, 'b') + "\r\n" +
                             std::string(fits + 1, 'c') + "\n" + std::string(50000, 'd') + ",x\nlast";
    Reader r(text);
    // Starts as true, so the first read has to clear it.
    bool tooLong = true;
    ASSERT_TRUE(r.Next(&tooLong));
    EXPECT_FALSE(tooLong);
    ASSERT_TRUE(r.Next(&tooLong));
    EXPECT_FALSE(tooLong);
    ParamRecordC record;
    EXPECT_EQ(r.reader.Split(&record), ParamCsvReaderC::LINE_COLUMN_COUNT);
    EXPECT_EQ(r.reader.ColumnCount(), 1);
    // An overlong line still counts as read: the result is true and only the flag tells. Its rest
    // must be consumed with it, or the following calls would return pieces of it instead of the
    // next line.
    ASSERT_TRUE(r.Next(&tooLong));
    EXPECT_TRUE(tooLong);
    ASSERT_TRUE(r.Next(&tooLong));
    EXPECT_TRUE(tooLong);
    // The last line has no line feed and is still delivered; only the call after it reports the
    // end.
    ASSERT_TRUE(r.Next(&tooLong));
    EXPECT_FALSE(tooLong);
    EXPECT_FALSE(r.Next(&tooLong));
}

}  // namespace

// Names with separators, quotes, line ends or backslash-n come back as written.
TEST(ParamCsvReaderTest, WrittenNamesReadBack) {
    const std::pair<const char*, const char*> names[] = {
        {"a\\nb", "c\\nd"}, {"site,'x'", "a,b"}, {"two\nlines", "c'"}, {"GLOBAL", "Port"},
    };
    for (const auto& [set, code] : names) {
        // A line feed in a name is written as backslash and n, so the record stays on one line and
        // a single read gets all of it.
        const std::string line = CsvRecordText({set, "d", code, "v"}).CStr();
        Reader r("");
        ASSERT_EQ(r.Split(line), ParamCsvReaderC::LINE_RECORD) << line;
        EXPECT_STREQ(r.record.setName.CStr(), set) << line;
        EXPECT_STREQ(r.record.codeName.CStr(), code) << line;
    }
}
