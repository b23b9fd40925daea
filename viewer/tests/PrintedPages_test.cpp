/*
 * Prints one table twice to PDF, once laid out whole as a single text document and once through
 * PrintedPages a few rows at a time, and expects the same words on the same pages at the same
 * places. Fill puts the table into the fixture's model, and both ways of printing take it from
 * there through Table, with the same font and margin. Words reads the placed text back by running
 * pdftotext, which has to be installed. The last test draws no page: it counts the steps of a
 * layout and stops it at a chosen one.
 */
#include "PrintedPages.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTextDocument>
#include <QAbstractTextDocumentLayout>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numeric>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "LogMDI.h"
#include "PrintedTable.h"

namespace {

namespace fs = std::filesystem;
using Rows = std::vector<QStringList>;

// A word of a printed page where pdftotext found it, in points.
struct Word {
    int page;
    QString text;
    // The left and top edges of the word's box, from xMin and yMin.
    double x, y;
};

std::vector<Word> Words(const QString& pdf) {
    QProcess process;
    process.start("pdftotext", {"-bbox", pdf, "-"});
    EXPECT_TRUE(process.waitForFinished(60000));
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    // One pattern finds both tags in the order of the output. A page tag leaves the groups unset,
    // so their captures are null and the page count goes up; a word tag fills all three. Entities
    // in the text stay as pdftotext wrote them, which is the same for both files compared.
    static const QRegularExpression word(R"re(<page |<word xMin="([0-9.]+)" yMin="([0-9.]+)"[^>]*>([^<]*)</word>)re");
    std::vector<Word> words;
    int page = 0;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto match = it.next();
        if (match.captured(3).isNull() && match.captured(1).isNull()) {
            ++page;
            continue;
        }
        words.push_back({page, match.captured(3), match.captured(1).toDouble(), match.captured(2).toDouble()});
    }
    // In reading order within a page; equal places differ by rounding only.
    std::sort(words.begin(), words.end(), [](const Word& a, const Word& b) {
        // Rounding to whole points keeps this a valid order for std::sort, which a comparison with
        // a tolerance would not. Tops of 100.001 and 100.004 both count as 100, and x decides; the
        // text settles words at one place.
        return std::make_tuple(a.page, std::round(a.y), std::round(a.x), a.text) <
               std::make_tuple(b.page, std::round(b.y), std::round(b.x), b.text);
    });
    return words;
}

class PrintedPagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Named after the test, so that tests running side by side do not share files; what a
        // broken run left is removed first.
        folder = fs::temp_directory_path() /
                 ("printed_pages_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    void Fill(const QStringList& headers, const Rows& rows) {
        // clear() drops the headers too, so they are set after it. They also give the model its
        // columns when there are no rows. The model owns the items put into it.
        model.clear();
        model.setHorizontalHeaderLabels(headers);
        for (int row = 0; row < static_cast<int>(rows.size()); ++row)
            for (int column = 0; column < rows[row].size(); ++column)
                model.setItem(row, column, new QStandardItem(rows[row][column]));
    }
    PrintedTable Table() const {
        QList<int> columns(model.columnCount());
        std::iota(columns.begin(), columns.end(), 0);
        return PrintedTable(model, columns);
    }
    void Open(QPrinter& printer, const QString& pdf) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        // With the full page the origin is the corner of the paper, so the margin passed on by the
        // tests is the only one.
        printer.setFullPage(true);
    }
    int Margin(const QPrinter& printer) const { return LogMDI::printMargin(printer.logicalDpiY()); }

    // As the list was printed before: the whole table laid out as one document.
    QString PrintWhole() {
        const QString pdf = QString::fromStdString(folder / "whole.pdf");
        QPrinter printer(QPrinter::HighResolution);
        Open(printer, pdf);
        const PrintedTable table = Table();
        QString rows = table.headerRow();
        for (int row = 0; row < table.rowCount(); ++row) rows += table.row(row);
        const int margin = Margin(printer);
        const QRect body(margin, margin, printer.width() - 2 * margin, printer.height() - 2 * margin);
        QTextDocument document;
        document.setDefaultFont(font);
        // The printer is set as paint device before the text comes in, so that lines are measured
        // and broken at its resolution and not at the screen's.
        document.documentLayout()->setPaintDevice(&printer);
        document.setPageSize(body.size());
        document.setHtml(PrintedTable::table(rows));
        QPainter painter(&printer);
        for (int page = 1; page <= document.pageCount(); ++page) {
            if (page > 1) printer.newPage();
            // The document is one long strip cut into slices of the body's height: with a height
            // of 1000, page 3 shows 2000 to 3000 and is moved up by 2000 to start at the top
            // margin.
            const QRectF slice(0, (page - 1) * body.height(), body.width(), body.height());
            painter.save();
            painter.translate(body.left(), body.top() - slice.top());
            document.drawContents(&painter, slice);
            // Undoes the shift, which would otherwise move the page number and add up from page to
            // page.
            painter.restore();
            const QString number = QString::number(page);
            painter.drawText(body.right() - painter.fontMetrics().horizontalAdvance(number),
                             body.bottom() + painter.fontMetrics().ascent() + 10, number);
        }
        return pdf;
    }

    QString PrintInParts(int rowsAtOnce) {
        const QString pdf = QString::fromStdString(folder / "parts.pdf");
        QPrinter printer(QPrinter::HighResolution);
        Open(printer, pdf);
        PrintedPages pages(printer, Margin(printer), font, Table(), rowsAtOnce);
        QPainter painter(&printer);
        // layOut returns false past the last page, which ends the loop, but also after a stop; the
        // check of stopped() below tells the two apart. newPage comes only between pages, as the
        // printer already starts on the first.
        for (int page = 1; pages.layOut(page); ++page) {
            if (page > 1) printer.newPage();
            pages.draw(painter, page, QPalette());
        }
        EXPECT_FALSE(pages.stopped());
        return pdf;
    }

    void ExpectSamePages(int rowsAtOnce) {
        const std::vector<Word> whole = Words(PrintWhole());
        const std::vector<Word> parts = Words(PrintInParts(rowsAtOnce));
        // Two empty lists would compare equal, for instance when pdftotext gave nothing.
        ASSERT_FALSE(whole.empty());
        // The loop indexes both lists by the size of one, so the sizes must agree first.
        ASSERT_EQ(parts.size(), whole.size());
        for (size_t i = 0; i < whole.size(); ++i) {
            SCOPED_TRACE("word " + std::to_string(i) + " \"" + whole[i].text.toStdString() + "\" on page " +
                         std::to_string(whole[i].page));
            ASSERT_EQ(parts[i].page, whole[i].page);
            ASSERT_EQ(parts[i].text, whole[i].text);
            ASSERT_NEAR(parts[i].x, whole[i].x, 0.01);
            ASSERT_NEAR(parts[i].y, whole[i].y, 0.01);
        }
    }

    fs::path folder;
    QStandardItemModel model;
    QFont font{"Sans Serif", 9};
};

QString SomeWords(std::mt19937& random, int most) {
    static const char* const kWords[] = {"Sitzung", "gestartet", "Grüße", "日本語のテキスト", "x", "a  b",
                                         "tab\there", "line\nend", "<b>&amp;</b>", "ﺔﻴﺑﺮﻌﻟﺍ", "e\u0301", "Ärger",
                                         "/var/log/tavo/a/rather/long/path/without/any/blanks.log"};
    QString text;
    // From no word up to and including most: with 14 the remainder of 15 gives 0 to 14, so some
    // cells are empty.
    const int count = static_cast<int>(random() % (most + 1));
    for (int i = 0; i < count; ++i) text += QString::fromUtf8(kWords[random() % std::size(kWords)]) + " ";
    return text;
}

// Rows of every shape in one list: empty cells, wrapped events, markup,
// several scripts, long words; the parts are small, so that most start
// inside a row that a page break cuts.
TEST_F(PrintedPagesTest, PartsPrintThePagesOfTheWholeTable) {
    // The fixed seed gives the same rows on each run, so a failure can be repeated. The cells in
    // the braces below are evaluated from left to right, so adding or moving a random() call
    // changes the rows after it.
    std::mt19937 random(7);
    Rows rows;
    for (int i = 0; i < 400; ++i) {
        rows.push_back({QString::number(i + 1), random() % 4 ? QString("HOST%1").arg(i % 200) : QString(),
                        "05.01.2024 10:00:00", SomeWords(random, 14), random() % 3 ? "Tavo Host" : "Tavo-Rechner",
                        random() % 5 ? "/var/log/tavo/host-1.log" : ""});
    }
    Fill({"Number", "Partner", "Zeitstempel", "Event", "Log Source", "Protokolldatei"}, rows);
    ExpectSamePages(9);
}

TEST_F(PrintedPagesTest, ShapesOfListsPrintAsTheWholeTable) {
    // 17 characters 2500 times, 42500 in all, for a cell that runs over more than a page.
    const QString tall = QString("Sehr lange Zeile ").repeated(2500);
    // No blank inside, so there is no place to wrap between words.
    const QString word = QString("W").repeated(160);
    struct Case {
        const char* name;
        Rows rows;
        int rowsAtOnce;
    };
    Rows singleLines, tallRows, wideWords;
    for (int i = 0; i < 300; ++i) singleLines.push_back({QString::number(i), "HOSTA", "up"});
    // Rows 2 and 7 are the tall ones. Counted in pairs, as rowsAtOnce is 2, one is the first of
    // its pair and the other the second.
    for (int i = 0; i < 12; ++i) tallRows.push_back({QString::number(i), i % 5 == 2 ? tall : "short", "x"});
    for (int i = 0; i < 60; ++i) wideWords.push_back({word + QString::number(i), word, i % 2 ? word : ""});
    // The case without rows still prints the header, which ExpectSamePages needs, as it refuses a
    // print without words.
    const Case cases[] = {
        {"no rows", {}, 5},
        {"rows that start their pages", singleLines, 7},
        {"rows taller than a page", tallRows, 2},
        {"words wider than the page", wideWords, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fill({"Nummer", "Text", "Ende"}, c.rows);
        ExpectSamePages(c.rowsAtOnce);
    }
}

// Each number of rows measured for the widths and each part laid out is a
// step that may take input or stop the print: the first pass over a long
// list is steps too, before the first page. A stop is final.
TEST_F(PrintedPagesTest, ThePrintAsksBeforeEachStepAndAStopEndsIt) {
    Rows rows;
    for (int i = 0; i < 35; ++i) rows.push_back({QString::number(i + 1), "HOSTA"});
    Fill({"Number", "Source"}, rows);
    QPrinter printer(QPrinter::HighResolution);
    Open(printer, QString::fromStdString(folder / "steps.pdf"));
    // 35 rows at ten a time are measured as 10, 10, 10 and 5, so the stops at steps 1 and 3 below
    // both come before any part is laid out.
    const int rowsAtOnce = 10;
    {
        PrintedPages pages(printer, Margin(printer), font, Table(), rowsAtOnce);
        int steps = 0;
        pages.setGoesOn([&] {
            ++steps;
            return true;
        });
        EXPECT_TRUE(pages.layOut(1));
        // Four measures of up to ten rows, then at least one part.
        EXPECT_GT(steps, 4);
        EXPECT_FALSE(pages.stopped());
    }
    for (const int stopAt : {1, 3}) {  // inside the first pass
        SCOPED_TRACE(stopAt);
        PrintedPages pages(printer, Margin(printer), font, Table(), rowsAtOnce);
        int steps = 0;
        // Says no at call number stopAt: with 3, the first two calls go on and the third stops.
        pages.setGoesOn([&] { return ++steps < stopAt; });
        EXPECT_FALSE(pages.layOut(1));
        EXPECT_TRUE(pages.stopped());
        EXPECT_FALSE(pages.layOut(1));
        // The second layOut must return without asking again, or the count would be past stopAt.
        EXPECT_EQ(steps, stopAt);
    }
}

}  // namespace
