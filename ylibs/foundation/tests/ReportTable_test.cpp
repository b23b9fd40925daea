#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "foundation/ReportTableC.h"
#include "foundation/TextReportFormatterC.h"

namespace {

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
    EXPECT_STREQ(ReportCellC(1.5).ToString().CStr(), "1.500000");
    EXPECT_STREQ(ReportCellC("x y").ToString().CStr(), "x y");
    EXPECT_EQ(ReportCellC("a\nb\nc\nd").LineCount(10, 2), 2);
}

TEST(ReportTableTest, ColumnsAndTypes) {
    ReportTableC table(57, 80);
    ReportColumnC* name = table.AddColumn(REPORT_STRING, "Name", REPORT_ALIGN_LEFT, 0, 0);
    ReportColumnC* qty = table.AddColumn(REPORT_NUMBER, "Qty", REPORT_ALIGN_RIGHT, 7, 3);
    ASSERT_NE(name, nullptr);
    ASSERT_NE(qty, nullptr);
    EXPECT_EQ(name->Width(), 6);
    EXPECT_EQ(qty->Width(), 7);
    EXPECT_EQ(name->ColumnId(), 0);
    EXPECT_EQ(qty->ColumnId(), 1);
    EXPECT_EQ(table.ColumnType(1), REPORT_NUMBER);
    EXPECT_EQ(table.ColumnType(2), 0);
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
    ReportRowC row(&table);
    EXPECT_EQ(row.SetString(0, "x"), COLUMN_NOT_STRING);
    EXPECT_EQ(row.SetNumber(1, 1), COLUMN_NOT_NUMBER);
    EXPECT_EQ(row.SetReal(3, 1.0), COLUMN_NOT_REAL);
    EXPECT_EQ(row.SetBool(2, 1), COLUMN_NOT_BOOL);
    EXPECT_EQ(row.SetString(9, "x"), COLUMN_NOT_STRING);
    EXPECT_EQ(row.SetNumber(0, 1), ERROR_NO);
    EXPECT_EQ(row.SetNumber(0, 7), ERROR_NO);  // replaces the first cell
    ASSERT_NE(row.Cell(0), nullptr);
    EXPECT_STREQ(row.Cell(0)->ToString().CStr(), "7");
    EXPECT_EQ(row.Cell(1), nullptr);
}

TEST(ReportFormatterTest, AddRowTakesOneValuePerColumn) {
    ReportTableC table(0, 40);
    table.AddColumn(REPORT_STRING, "S", REPORT_ALIGN_LEFT, 3, 0);
    table.AddColumn(REPORT_NUMBER, "N", REPORT_ALIGN_RIGHT, 3, 0);
    TextReportFormatterC formatter(&table, nullptr, true);
    formatter.SetBorder(BORDER_HEADER, 0);
    formatter.SetBorder(BORDER_PAGE_NUMBERS, 0);
    EXPECT_EQ(formatter.AddRow(0, "x", 5, "ignored"), ERROR_NO);
    EXPECT_EQ(formatter.AddRow(1, 6), ERROR_NO);
    EXPECT_EQ(formatter.AddRow(2, 7), PARAM_TYPE_UNDEFINED);
    EXPECT_EQ(formatter.AddRow(-1, "y", 8), PARAM_TYPE_UNDEFINED);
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
    table.AddColumn(REPORT_STRING, "A", REPORT_ALIGN_LEFT, 4, 2);
    table.AddColumn(REPORT_STRING, "B", REPORT_ALIGN_LEFT, 4, 0);
    TextReportFormatterC formatter(&table, nullptr, true);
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
    EXPECT_NE(text.find("|" + longText + std::string(100, ' ') + "| 12|\n"), std::string::npos);

    FILE* file = tmpfile();
    ASSERT_NE(file, nullptr);
    TextReportFormatterC toFile(&table, file, false);
    fill(toFile);
    StringC none;
    toFile.Format(none);
    EXPECT_EQ(none.Length(), 0);
    std::string written(text.size() + 1, '\0');
    rewind(file);
    written.resize(fread(written.data(), 1, written.size(), file));
    fclose(file);
    EXPECT_EQ(written, text);
}
