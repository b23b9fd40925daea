/*
 * Tests a text report from single cells up to whole pages. A table holds the column definitions, a
 * formatter collects rows for it and lays them out, and each cell breaks its text into lines for
 * its column's width. The result goes into a string or to a FILE, as chosen when the formatter is
 * made, and SetBorder switches rules, header, page numbers and form feeds. Expected output is
 * written out in full, so a change in padding, borders or page breaks shows up as a text
 * difference.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "foundation/ReportTableC.h"
#include "foundation/TextReportFormatterC.h"

namespace {

// Asks for the line count first and then fetches each line by its index from 0. The second
// argument of LineCount limits the lines; 0 means no limit.
std::vector<std::string> WrappedLines(const char* text, int width) {
    ReportCellC cell(text);
    std::vector<std::string> lines;
    const int count = cell.LineCount(width, 0);
    for (int n = 0; n < count; ++n) lines.emplace_back(cell.Line(n, width).CStr());
    return lines;
}

std::string Render(TextReportFormatterC& formatter) {
    StringC out;
    formatter.Format(out);
    return out.CStr();
}

// Columns "Name" (string, width from the header) and "Qty" (number, right aligned, width 5).
struct NameQtyTable {
    // The formatter takes the table's address before any column exists, so columns may still be
    // added afterwards. The table is declared first, so that it is built before the formatter and
    // destroyed after it.
    explicit NameQtyTable(int linesPerPage) : table(linesPerPage, 40), formatter(&table, nullptr, true) {
        table.AddColumn(REPORT_STRING, "Name", REPORT_ALIGN_LEFT, 0, 0);
        table.AddColumn(REPORT_NUMBER, "Qty", REPORT_ALIGN_RIGHT, 5, 0);
    }
    ReportTableC table;
    TextReportFormatterC formatter;
};

}  // namespace

TEST(ReportCellTest, WrapsAtBlanksLineEndsAndHardCuts) {
    struct Case {
        const char* text;
        int width;
        std::vector<std::string> lines;
    };
    // A line holds one character less than the width: 9 at width 10, so 12 characters need width
    // 13. A break at a blank or tab drops that one character, and a second blank stays at the
    // start of the next line, as in " de". Text without a blank is cut hard. "\r\n" counts as one
    // line end, and line ends at the start or end of the text add no empty lines.
    const Case cases[] = {
        // blanks at 8 and 17 of 30 characters, width 10
        {"abcdefgh ijklmnop qrstuvwxyzAB", 10, {"abcdefgh", "ijklmnop", "qrstuvwxy", "zAB"}},
        {"abcdefghijklmnopqrstu", 10, {"abcdefghi", "jklmnopqr", "stu"}},
        {"ab\ncd", 20, {"ab", "cd"}},
        {"ab\r\ncd\r\n", 20, {"ab", "cd"}},
        {"\n\nab", 20, {"ab"}},
        {"a\nb\rc", 20, {"a", "b", "c"}},
        {"tab\there", 6, {"tab", "here"}},
        {"fits exactly", 13, {"fits exactly"}},
        {"one blank", 5, {"one", "blan", "k"}},
        {"abc  de", 4, {"abc", " de"}},
        {"", 10, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(WrappedLines(c.text, c.width), c.lines) << c.text;
}

TEST(ReportCellTest, ValuesAsText) {
    EXPECT_STREQ(ReportCellC(42).ToString().CStr(), "42");
    EXPECT_STREQ(ReportCellC(true).ToString().CStr(), "1");
    // Reals print with six decimals, whatever the value needs.
    EXPECT_STREQ(ReportCellC(1.5).ToString().CStr(), "1.500000");
    EXPECT_STREQ(ReportCellC("x y").ToString().CStr(), "x y");
    // Four lines, held to the limit of 2.
    EXPECT_EQ(ReportCellC("a\nb\nc\nd").LineCount(10, 2), 2);
}

TEST(ReportTableTest, ColumnsAndTypes) {
    ReportTableC table(57, 80);
    ReportColumnC* name = table.AddColumn(REPORT_STRING, "Name", REPORT_ALIGN_LEFT, 0, 0);
    ReportColumnC* qty = table.AddColumn(REPORT_NUMBER, "Qty", REPORT_ALIGN_RIGHT, 7, 3);
    ASSERT_NE(name, nullptr);
    ASSERT_NE(qty, nullptr);
    // A width of 0 is taken from the header: 4 characters plus 2. A width that is given, like 7
    // for "Qty", stays as it is.
    EXPECT_EQ(name->Width(), 6);
    EXPECT_EQ(qty->Width(), 7);
    EXPECT_EQ(name->ColumnId(), 0);
    EXPECT_EQ(qty->ColumnId(), 1);
    EXPECT_EQ(table.ColumnType(1), REPORT_NUMBER);
    // A column that does not exist has type 0.
    EXPECT_EQ(table.ColumnType(2), 0);
    // Positions run from the newest column back to the oldest, opposite to the ids, and -1 marks a
    // position past the end.
    EXPECT_EQ(table.ColumnIdAt(0), 1);
    EXPECT_EQ(table.ColumnIdAt(1), 0);
    EXPECT_EQ(table.ColumnIdAt(2), -1);
}

TEST(ReportTableTest, SettersCheckTheColumnType) {
    ReportTableC table(57, 80);
    table.AddColumn(REPORT_NUMBER, "n", 1, 5, 0);
    table.AddColumn(REPORT_STRING, "s", 1, 5, 0);
    table.AddColumn(REPORT_REAL, "r", 1, 5, 0);
    table.AddColumn(REPORT_BOOL, "b", 1, 5, 0);
    // The row reads the column types from the table, so each setter can refuse a value of the
    // wrong kind.
    ReportRowC row(&table);
    EXPECT_EQ(row.SetString(0, "x"), COLUMN_NOT_STRING);
    EXPECT_EQ(row.SetNumber(1, 1), COLUMN_NOT_NUMBER);
    EXPECT_EQ(row.SetReal(3, 1.0), COLUMN_NOT_REAL);
    EXPECT_EQ(row.SetBool(2, 1), COLUMN_NOT_BOOL);
    // A missing column gives the same error as one of the wrong type.
    EXPECT_EQ(row.SetString(9, "x"), COLUMN_NOT_STRING);
    EXPECT_EQ(row.SetNumber(0, 1), ERROR_NO);
    EXPECT_EQ(row.SetNumber(0, 7), ERROR_NO);  // replaces the first cell
    ASSERT_NE(row.Cell(0), nullptr);
    EXPECT_STREQ(row.Cell(0)->ToString().CStr(), "7");
    // The refused SetNumber on column 1 made no cell.
    EXPECT_EQ(row.Cell(1), nullptr);
}

TEST(ReportFormatterTest, AddRowTakesOneValuePerColumn) {
    ReportTableC table(0, 40);
    table.AddColumn(REPORT_STRING, "S", REPORT_ALIGN_LEFT, 3, 0);
    table.AddColumn(REPORT_NUMBER, "N", REPORT_ALIGN_RIGHT, 3, 0);
    TextReportFormatterC formatter(&table, nullptr, true);
    formatter.SetBorder(BORDER_HEADER, 0);
    formatter.SetBorder(BORDER_PAGE_NUMBERS, 0);
    // The first argument is the column to start at, and one value is taken for each column from
    // there on. With two columns the third value is not used; starting at 1 leaves column 0 blank.
    EXPECT_EQ(formatter.AddRow(0, "x", 5, "ignored"), ERROR_NO);
    EXPECT_EQ(formatter.AddRow(1, 6), ERROR_NO);
    // A start column outside the table is refused and adds no row, so the output below has just
    // two.
    EXPECT_EQ(formatter.AddRow(2, 7), PARAM_TYPE_UNDEFINED);
    EXPECT_EQ(formatter.AddRow(-1, "y", 8), PARAM_TYPE_UNDEFINED);
    // With the header off, the double rule still opens the table.
    EXPECT_EQ(Render(formatter),
              "+===+===+\n"
              "|x  |  5|\n"
              "+---+---+\n"
              "|   |  6|\n"
              "+---+---+\n");
}

TEST(ReportFormatterTest, PagesWithNumbersHeaderAndFilledEnds) {
    NameQtyTable t(8);
    t.formatter.AddRow(0, "ab", 1);
    t.formatter.AddRow(0, "cd", 22);
    t.formatter.AddRow(0, "long text", 333);
    t.formatter.AddRow(0, "e", 4);
    // The page number does not count towards the 8 lines. Under it, page 1 has 3 header lines and
    // two rows with their rules, 7 in all. "long text" wraps to two lines plus a rule and needs 3
    // more, so it moves whole to page 2, and one empty line fills page 1 up to 8.
    EXPECT_EQ(Render(t.formatter),
              "Page 1\n"
              "|------+-----|\n"
              "|Name  |  Qty|\n"
              "+======+=====+\n"
              "|ab    |    1|\n"
              "+------+-----+\n"
              "|cd    |   22|\n"
              "+------+-----+\n"
              "\n"
              "Page 2\n"
              "|------+-----|\n"
              "|Name  |  Qty|\n"
              "+======+=====+\n"
              "|long  |  333|\n"
              "|text  |     |\n"
              "+------+-----+\n"
              "|e     |    4|\n"
              "+------+-----+\n");
}

TEST(ReportFormatterTest, FormFeedEndsThePage) {
    NameQtyTable t(6);
    t.formatter.SetBorder(BORDER_FORM_FEED, 1);
    t.formatter.SetBorder(BORDER_PAGE_NUMBERS, 0);
    t.formatter.AddRow(0, "ab", 1);
    t.formatter.AddRow(0, "cd", 2);
    // Page 1 has 5 lines, and the second row with its rule would make 7, over the limit of 6. The
    // form feed takes the place of the filling empty line, and none follows the last page.
    EXPECT_EQ(Render(t.formatter),
              "|------+-----|\n"
              "|Name  |  Qty|\n"
              "+======+=====+\n"
              "|ab    |    1|\n"
              "+------+-----+\n"
              "\f"
              "|------+-----|\n"
              "|Name  |  Qty|\n"
              "+======+=====+\n"
              "|cd    |    2|\n"
              "+------+-----+\n");
}

TEST(ReportFormatterTest, NoSingleLinesAndLimitedCellLines) {
    ReportTableC table(0, 40);
    // The last argument limits the lines of a cell: column A keeps "aa" and "bb" and loses the
    // rest. Column B has no limit and makes the row three lines high, so A is blank in the third.
    table.AddColumn(REPORT_STRING, "A", REPORT_ALIGN_LEFT, 4, 2);
    table.AddColumn(REPORT_STRING, "B", REPORT_ALIGN_LEFT, 4, 0);
    TextReportFormatterC formatter(&table, nullptr, true);
    // This also removes the rule above the header, while the double rule below it stays.
    formatter.SetBorder(BORDER_SINGLE_LINE, 0);
    formatter.SetBorder(BORDER_PAGE_NUMBERS, 0);
    formatter.AddRow(0, "aa bb cc dd", "11 22 33");
    formatter.AddRow(0, "e", "4");
    EXPECT_EQ(Render(formatter),
              "|A   |B   |\n"
              "+====+====+\n"
              "|aa  |11  |\n"
              "|bb  |22  |\n"
              "|    |33  |\n"
              "|e   |4   |\n");
}

TEST(ReportFormatterTest, FileOutputMatchesStringOutputAndLongLinesFit) {
    const std::string longText(1500, 'w');
    auto fill = [&](TextReportFormatterC& formatter) { formatter.AddRow(0, longText.c_str(), 12); };

    ReportTableC table(0, 3000);
    table.AddColumn(REPORT_STRING, "Text", REPORT_ALIGN_LEFT, 1600, 0);
    table.AddColumn(REPORT_NUMBER, "N", REPORT_ALIGN_RIGHT, 3, 0);
    TextReportFormatterC intoString(&table, nullptr, true);
    fill(intoString);
    const std::string text = Render(intoString);
    // 1500 characters in a column of 1600 leave 100 blanks, so the long line must come out whole.
    EXPECT_NE(text.find("|" + longText + std::string(100, ' ') + "| 12|\n"), std::string::npos);

    FILE* file = tmpfile();
    ASSERT_NE(file, nullptr);
    // Rows belong to the formatter, not the table: this one shares the table and still has to be
    // filled itself.
    TextReportFormatterC toFile(&table, file, false);
    fill(toFile);
    StringC none;
    toFile.Format(none);
    EXPECT_EQ(none.Length(), 0);
    // One byte more than expected, so that output that is too long shows up as a difference
    // instead of being cut to fit.
    std::string written(text.size() + 1, '\0');
    // Going back to the start also writes out what is still buffered and lets the same stream
    // switch from writing to reading.
    rewind(file);
    written.resize(fread(written.data(), 1, written.size(), file));
    fclose(file);
    EXPECT_EQ(written, text);
}

namespace {

// The context must point to an int, which goes up by one for each row reported.
void CountRow(void* context) { ++*static_cast<int*>(context); }

// A one-column table whose formatter prints only its rows.
struct RowsOnly {
    RowsOnly(FILE* out, bool intoString) : table(0, 40), formatter(&table, out, intoString) {
        table.AddColumn(REPORT_STRING, "S", REPORT_ALIGN_LEFT, 3, 0);
        formatter.SetBorder(BORDER_HEADER, 0);
        formatter.SetBorder(BORDER_PAGE_NUMBERS, 0);
        formatter.SetBorder(BORDER_SINGLE_LINE, 0);
        formatter.SetBorder(BORDER_DOUBLE_LINE, 0);
    }
    ReportTableC table;
    TextReportFormatterC formatter;
};

// Reads from the start of the file and returns at most 4096 bytes, plenty for the short rows here.
std::string FileText(FILE* file) {
    std::string text(4096, '\0');
    rewind(file);
    text.resize(fread(text.data(), 1, text.size(), file));
    return text;
}

}  // namespace

TEST(ReportFormatterTest, NewRowsPrintInTheOrderTheyWereMade) {
    RowsOnly t(nullptr, true);
    for (const char* text : {"a", "b", "c"}) {
        ReportRowC* row = t.formatter.NewRow();
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->SetString(0, text), ERROR_NO);
    }
    // The table has only column 0, so the value is refused, but the row itself has been made.
    EXPECT_EQ(t.formatter.NewRow()->SetString(1, "x"), COLUMN_NOT_STRING);  // an empty fourth row
    int calls = 0;
    StringC out;
    EXPECT_EQ(t.formatter.FormatRows(CountRow, &calls, out), ERROR_NO);
    EXPECT_STREQ(out.CStr(), "|a  |\n|b  |\n|c  |\n");
    // The empty fourth row prints nothing and is still reported to the callback.
    EXPECT_EQ(calls, 4);
    // The callback is optional. Formatting again keeps the rows and replaces the text in out
    // instead of adding to it.
    EXPECT_EQ(t.formatter.FormatRows(nullptr, nullptr, out), ERROR_NO);
    EXPECT_STREQ(out.CStr(), "|a  |\n|b  |\n|c  |\n");
}

TEST(ReportFormatterTest, WriteRowsWritesTheTextOnce) {
    // WriteRows has to reach the file in both modes, and the text must appear once, not twice.
    for (bool intoString : {true, false}) {
        FILE* file = tmpfile();
        ASSERT_NE(file, nullptr);
        RowsOnly t(file, intoString);
        t.formatter.NewRow()->SetString(0, "ab");
        int calls = 0;
        EXPECT_EQ(t.formatter.WriteRows(CountRow, &calls), ERROR_NO);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(FileText(file), "|ab |\n") << intoString;
        fclose(file);
    }
    // Without a file and without rows there is nothing to write, and that is no error.
    RowsOnly noFile(nullptr, true);
    EXPECT_EQ(noFile.formatter.WriteRows(nullptr, nullptr), ERROR_NO);
}

TEST(ReportFormatterTest, WriteRowsReportsAFullDisk) {
    for (bool intoString : {true, false}) {
        // On this Linux device every write fails for lack of space. A row of 6 bytes fits in the
        // stdio buffer, so the failure only appears on a flush, which has to happen before
        // WriteRows returns.
        FILE* full = fopen("/dev/full", "w");
        if (full == nullptr) GTEST_SKIP() << "no /dev/full";
        RowsOnly t(full, intoString);
        t.formatter.NewRow()->SetString(0, "ab");
        EXPECT_EQ(t.formatter.WriteRows(nullptr, nullptr), REPORT_INTERNAL_ERROR) << intoString;
        fclose(full);
    }
}

TEST(ReportFormatterTest, Utf8TextIsPaddedAndCutByCharacters) {
    ReportTableC table(0, 40);
    // The literal is split before the "e" because it is a hex digit and would otherwise join the
    // escape \x9f. The header width is 5 characters plus 2, so 7, although the text has 7 bytes of
    // its own.
    table.AddColumn(REPORT_STRING, "Gr\xc3\xb6\xc3\x9f" "e", REPORT_ALIGN_LEFT, 0, 0);  // "Größe": 5 characters
    table.AddColumn(REPORT_STRING, "R", REPORT_ALIGN_RIGHT, 4, 0);
    TextReportFormatterC formatter(&table, nullptr, true);
    formatter.SetBorder(BORDER_PAGE_NUMBERS, 0);
    formatter.SetBorder(BORDER_SINGLE_LINE, 0);
    formatter.AddRow(0, "\xc3\xa4\xc3\xb6\xc3\xbc\xc3\xa4\xc3\xb6\xc3\xbc\xc3\xa4", "\xe2\x82\xac");  // 7 umlauts, a euro sign
    // Width 7 takes 6 characters per line, so the seventh umlaut wraps. Counting bytes would go
    // wrong here: an umlaut has two and the euro sign three, yet the latter gets 3 blanks in a
    // column of 4.
    EXPECT_EQ(Render(formatter),
              "|Gr\xc3\xb6\xc3\x9f" "e  |   R|\n"
              "+=======+====+\n"
              "|\xc3\xa4\xc3\xb6\xc3\xbc\xc3\xa4\xc3\xb6\xc3\xbc |   \xe2\x82\xac|\n"
              "|\xc3\xa4      |    |\n");
}

TEST(ReportTypes, ErrorNames) {
    const char* names[] = {"ERROR_NO",           "COLUMN_NOT_STRING",    "COLUMN_NOT_NUMBER",
                           "COLUMN_NOT_REAL",    "COLUMN_NOT_BOOL",      "PARAM_IS_MANDATORY",
                           "PARAM_TYPE_UNDEFINED", "NO_ROW_DEFINED",     "REPORT_INTERNAL_ERROR"};
    // Must be the first call in the process: a known code fills the static buffer, and an unknown
    // one leaves its text alone.
    EXPECT_STREQ(ReportErrorName(42), "");  // nothing written yet
    for (int code = 0; code <= 8; ++code) EXPECT_STREQ(ReportErrorName(code), names[code]);
    // The returned text lasts only until the next call with a known code. The later calls with 9
    // and -1 are unknown, so the name for code 2 is still there.
    const char* buffer = ReportErrorName(2);
    EXPECT_EQ(ReportErrorName(9), buffer);  // the one static buffer, left as it was
    EXPECT_STREQ(ReportErrorName(-1), "COLUMN_NOT_NUMBER");
}
