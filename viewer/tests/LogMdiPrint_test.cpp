/*
 * Prints a log window's list to real PDF files and reads them back with pdfinfo and pdftotext, so
 * the checks rest on what landed on the pages. A test opens a window over a generated log, queues
 * the answers to the dialogs that will come, and then calls onPrint, which runs those dialogs
 * before it returns. Tests of a running print use a zero-interval QTimer, which fires whenever the
 * print lets events through, to look at the progress or interfere. The folder's file names are
 * compared afterwards to catch anything a stopped or failed print left. The last two tests check
 * the margin and page-range arithmetic without a window.
 */
#include <QHeaderView>
#include <QMenu>
#include <QPageRanges>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <fstream>
#include <functional>
#include <numeric>
#include <set>
#include <sstream>

#include "LogMDI.h"
#include "LogMdiFixture.h"
#include "ModalAnswerer.h"
#include "report/tests/FileSizeLimit.h"
#include "sources/tests/MemoryPlaces.h"

namespace {

using logmditest::kColumnKeys;
using logmditest::LogMdiTest;
using Fills = std::vector<std::pair<QString, QString>>;

// Ends with its own newline, because OpenLines joins copies without adding one. The host is not
// all digits, so Numbers skips it on a page.
const char kLine[] = "20240105,10:00:00,HOSTA,1,2,3,HCON+\n";

// The checks do not stop the test: a program that is missing, slow or failing marks it failed, and
// whatever output there was still goes back to the caller.
std::string Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << ": " << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput().toStdString();
}

// A file that cannot be opened reads as an empty string, so a comparison with "old" also fails
// when the file is gone.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Takes the count from pdfinfo's "Pages:" line: substr(6) skips the label and stoi the blanks
// after it. Without such a line the result is -1, which matches no real count.
int PageCount(const std::string& pdf) {
    std::istringstream info(Run("pdfinfo", {QString::fromStdString(pdf)}));
    for (std::string line; std::getline(info, line);)
        if (line.rfind("Pages:", 0) == 0) return std::stoi(line.substr(6));
    return -1;
}

// The text of each page, in page order.
std::vector<std::string> PageTexts(const std::string& pdf) {
    const std::string text = Run("pdftotext", {QString::fromStdString(pdf), "-"});
    std::vector<std::string> pages;
    std::istringstream in(text);
    // pdftotext ends every page with a form feed.
    for (std::string page; std::getline(in, page, '\f');) pages.push_back(page);
    // Drops a last piece of only blanks and newlines, which is no page. A blank last page would go
    // the same way, so compare the size with PageCount where that matters.
    if (!pages.empty() && pages.back().find_first_not_of(" \n") == std::string::npos) pages.pop_back();
    return pages;
}

// The numbers of a page in reading order: row numbers, then the page number at its foot.
std::vector<int> Numbers(const std::string& page) {
    std::vector<int> numbers;
    std::istringstream in(page);
    // Only words made wholly of digits count, so "HOSTA" or a time such as 10:00:00 adds nothing.
    for (std::string word; in >> word;)
        if (word.find_first_not_of("0123456789") == std::string::npos) numbers.push_back(std::stoi(word));
    return numbers;
}

class LogMdiPrintTest : public LogMdiTest {
protected:
    // Only the row number and a text column, so that every number on a page is a row's or the page's.
    static void NumberAndSourceOnly() {
        // Turns all the columns off first, so that the two set below are the only ones left
        // whatever was on before.
        for (const char* key : kColumnKeys) Set(key, 0);
        Set("SHOW_NO_COLUMN", 1);
        Set("SHOW_SOURCE_COLUMN", 1);
    }

    // The rows are copies of one line, so only their row numbers tell them apart. The log is named
    // print.log, which is why the checks of Names expect that name.
    LogMDI* OpenLines(int count, const std::string& line = kLine) {
        std::string lines;
        for (int i = 0; i < count; ++i) lines += line;
        return Open(Files({Write("print.log", lines)}));
    }

    // The Print command as a user gives it: a PDF file and the page choices
    // in the printer set-up dialog, then the buttons pressed in the boxes
    // that follow. The boxes seen.
    std::vector<viewertest::ModalAnswerer::Record> Print(LogMDI* window, const std::string& pdf,
                                                         const Fills& pages = {},
                                                         const std::vector<QMessageBox::StandardButton>& boxes = {}) {
        // The answers must be queued before onPrint, in the order the dialogs come, since the
        // dialogs open and close inside that one call.
        viewertest::ModalAnswerer answerer;
        auto& answer =
            answerer.Next().Fill("printers", "Print to File (PDF)").Fill("filename", QString::fromStdString(pdf));
        for (const auto& [child, value] : pages) answer.Fill(child, value);
        answer.Accept();
        for (QMessageBox::StandardButton button : boxes) answerer.Next().Press(button);
        // Nothing below may touch the window: a close during the print can have deleted it by now.
        window->onPrint();
        // One record is the printer set-up dialog, the rest are the boxes. With no buttons given,
        // the print is thus held to showing no box.
        EXPECT_EQ(answerer.Records().size(), 1u + boxes.size());
        // The print sets an override cursor while it runs and must have taken it back, also when
        // it failed or was stopped.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        // Skips the record of the set-up dialog, so index 0 is the first box after it.
        return {answerer.Records().begin() + 1, answerer.Records().end()};
    }

    std::string Pdf(const std::string& name) { return folder + "/" + name + ".pdf"; }

    // The names in the test folder: the logs, and what a print left.
    std::set<std::string> Names() const {
        // Lists all names rather than looking for a certain one, so a leftover file shows up
        // whatever it is called.
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.insert(entry.path().filename().string());
        return names;
    }
};

// The row numbers of all pages, joined in page order, must be exactly 1 to 300: a row lost,
// repeated or moved at a page break makes the lists differ.
TEST_F(LogMdiPrintTest, ALongListPrintsEveryRowOnceOnNumberedPages) {
    NumberAndSourceOnly();
    LogMDI* window = OpenLines(300);
    ASSERT_NE(window, nullptr);
    const std::string pdf = Pdf("all");
    Print(window, pdf);

    const std::vector<std::string> pages = PageTexts(pdf);
    // With a single page there would be no page break to test.
    EXPECT_GT(PageCount(pdf), 1);
    ASSERT_EQ(static_cast<int>(pages.size()), PageCount(pdf));
    std::vector<int> rows;
    for (size_t page = 0; page < pages.size(); ++page) {
        std::vector<int> numbers = Numbers(pages[page]);
        ASSERT_FALSE(numbers.empty());
        EXPECT_EQ(numbers.back(), static_cast<int>(page + 1)) << "the number at the foot of page " << page + 1;
        // The last number is the page's own and is left out. The check above that the list is not
        // empty keeps end() - 1 valid.
        rows.insert(rows.end(), numbers.begin(), numbers.end() - 1);
    }
    std::vector<int> expected(300);
    std::iota(expected.begin(), expected.end(), 1);
    EXPECT_EQ(rows, expected);
    delete window;
}

// The whole print serves as the reference. Printing 2 to 3 must give a two-page file whose texts
// equal whole[1] and whole[2], with the foot numbers still 2 and 3 rather than 1 and 2.
TEST_F(LogMdiPrintTest, PageRangesPrintTheirPagesAsNumberedInTheWholePrint) {
    NumberAndSourceOnly();
    LogMDI* window = OpenLines(300);
    ASSERT_NE(window, nullptr);
    Print(window, Pdf("whole"));
    const std::vector<std::string> whole = PageTexts(Pdf("whole"));
    // Four pages or more leave a page after the range 2 to 3, which must stay out, and at least
    // two pages for the range that starts at 3.
    ASSERT_GE(whole.size(), 4u);
    // The pages from 3 to the last: with five pages in all, three entries holding 3, 4 and 5. The
    // end 999 must be cut to the last page that exists.
    std::vector<int> fromThree(whole.size() - 2);
    std::iota(fromThree.begin(), fromThree.end(), 3);
    struct Case {
        const char* name;
        Fills choice;
        std::vector<int> pages;
    };
    const Case cases[] = {
        {"from-to", {{"printRange", "1"}, {"from", "2"}, {"to", "3"}}, {2, 3}},
        {"to-past-the-end", {{"printRange", "1"}, {"from", "3"}, {"to", "999"}}, fromThree},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string pdf = Pdf(c.name);
        Print(window, pdf, c.choice);
        std::vector<std::string> expected;
        for (int page : c.pages) expected.push_back(whole[page - 1]);
        EXPECT_EQ(PageCount(pdf), static_cast<int>(c.pages.size()));
        EXPECT_EQ(PageTexts(pdf), expected);
    }
    delete window;
}

TEST_F(LogMdiPrintTest, AnEmptyListPrintsOnePageWithTheHeaders) {
    LogMDI* window = Open(Files({}));
    ASSERT_NE(window, nullptr);
    const std::string pdf = Pdf("empty");
    Print(window, pdf);
    EXPECT_EQ(PageCount(pdf), 1);
    const std::vector<std::string> pages = PageTexts(pdf);
    ASSERT_EQ(pages.size(), 1u);
    for (const char* header :
         {"Number", "Partner", "Timestamp", "Source", "Event", "Log Source", "Class", "Log File"})
        EXPECT_NE(pages[0].find(header), std::string::npos) << header;
    // The only number is the page's own, so no row was printed.
    EXPECT_EQ(Numbers(pages[0]), std::vector<int>{1});
    delete window;
}

// The host field holds a tag and an ampersand. If the text were taken as HTML, the tag would
// vanish from the page and the search for the literal text would fail.
TEST_F(LogMdiPrintTest, MarkupInALogTextPrintsAsItStands) {
    LogMDI* window = OpenLines(1, "20240105,10:00:00,a <b> & c,1,2,3,HCON+\n");
    ASSERT_NE(window, nullptr);
    const std::string pdf = Pdf("markup");
    Print(window, pdf);
    const std::vector<std::string> pages = PageTexts(pdf);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NE(pages[0].find("a <b> & c"), std::string::npos) << pages[0];
    delete window;
}

TEST_F(LogMdiPrintTest, ACancelledDialogPrintsNothingAndSaysNothing) {
    LogMDI* window = OpenLines(3);
    ASSERT_NE(window, nullptr);
    const std::string cancelled = Pdf("cancelled");
    {
        viewertest::ModalAnswerer answerer;
        // A file name is filled in before the dialog is rejected, so there is a definite path that
        // must not come into being.
        answerer.Next().Fill("filename", QString::fromStdString(cancelled)).Reject();
        window->onPrint();
    }
    EXPECT_FALSE(std::filesystem::exists(cancelled));
    delete window;
}

// A print's file fails as a report's does: a box names the file and the
// reason, the name keeps what it held and nothing is left beside it.
TEST_F(LogMdiPrintTest, AFileThatCannotBeWrittenIsToldAndTheOldFileKept) {
    // Enough rows for the PDF to outgrow the 64 kB limit of the second case; a shorter print could
    // fit and succeed.
    LogMDI* window = OpenLines(3000);
    ASSERT_NE(window, nullptr);
    const std::string missing = folder + "/missing/print.pdf", full = Pdf("full");
    std::ofstream(full) << "old";
    struct Case {
        std::string path;
        rlim_t limit;
        std::string text;
    };
    // The first case fails when the file is opened, as its folder does not exist (error 2), the
    // second while it is written (error 27). Only the second has an old file to keep.
    const Case cases[] = {
        {missing, RLIM_INFINITY,
         "Error opening file.\r\nFile Name: " + missing + "\r\nError Code:2\r\nMessage:   No such file or directory"},
        {full, 64 * 1024, "Error writing file.\r\nFile Name: " + full + "\r\nError Code:27\r\nMessage:   File too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::vector<viewertest::ModalAnswerer::Record> boxes;
        {
            // The limit object lives only as long as this block, so it covers the print and not
            // the checks after it.
            const FileSizeLimit limit(c.limit);
            boxes = Print(window, c.path, {}, {QMessageBox::Ok});
        }
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, "PRINT ERROR");
        EXPECT_EQ(boxes[0].text.toStdString(), c.text);
    }
    EXPECT_EQ(ReadFile(full), "old");
    EXPECT_EQ(Names(), (std::set<std::string>{"full.pdf", "print.log"}));
    delete window;
}

// A print over a link writes the file it points to, which keeps its mode;
// the link stays.
TEST_F(LogMdiPrintTest, APrintOverALinkWritesWhatItPointsToAndKeepsTheLink) {
    LogMDI* window = OpenLines(3);
    ASSERT_NE(window, nullptr);
    const std::string target = Pdf("target"), link = Pdf("link");
    std::ofstream(target) << "old";
    // An unusual mode on purpose: a new file put in the target's place would typically get
    // another, such as 0644 under a umask of 022.
    std::filesystem::permissions(target, std::filesystem::perms(0604));
    std::filesystem::create_symlink(target, link);
    Print(window, link);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    // Shows that the target was really rewritten, since pdfinfo finds no page count in the text
    // "old".
    EXPECT_EQ(PageCount(target), 1);
    EXPECT_EQ(std::filesystem::status(target).permissions(), std::filesystem::perms(0604));
    EXPECT_EQ(Names(), (std::set<std::string>{"link.pdf", "print.log", "target.pdf"}));
    delete window;
}

// The print shows its progress over the window, the measure of the columns
// first, then each page it prints, without holding the other windows; the
// progress goes with the print.
TEST_F(LogMdiPrintTest, APrintShowsItsProgressWithoutHoldingTheOtherWindows) {
    NumberAndSourceOnly();
    LogMDI* window = OpenLines(3000);
    ASSERT_NE(window, nullptr);
    std::vector<QString> labels;
    bool modal = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* progress = window->findChild<QProgressDialog*>();
        // Looks only while the progress is visible. The set-up dialog is modal too, and without
        // this test it would count as the print holding the other windows.
        if (progress == nullptr || !progress->isVisible()) return;
        // Keeps a label only when it changes. The timer takes samples and may miss a page, so the
        // checks below ask for page 1 by name but not for a full sequence.
        if (labels.empty() || labels.back() != progress->labelText()) labels.push_back(progress->labelText());
        modal = modal || QApplication::activeModalWidget() != nullptr;
    });
    timer.start(0);
    const std::string pdf = Pdf("progress");
    Print(window, pdf);
    timer.stop();
    ASSERT_FALSE(labels.empty());
    EXPECT_TRUE(labels.front().startsWith("Measuring the columns: ")) << labels.front().toStdString();
    const auto pages = std::find(labels.begin(), labels.end(), "Printing page 1");
    EXPECT_NE(pages, labels.end());
    // Once pages are being printed, the label must not go back to measuring.
    for (auto label = pages; label != labels.end(); ++label) EXPECT_TRUE(label->startsWith("Printing page "));
    EXPECT_FALSE(modal);
    // The dialog must be destroyed, not merely hidden, or findChild would still find it.
    EXPECT_EQ(window->findChild<QProgressDialog*>(), nullptr);
    delete window;
}

// However the progress goes away (Cancel, Escape, its title bar's close, a
// hide), the print stops as a close of the window would: the old file
// stays, nothing is left beside it, no box comes; the window stays, its
// commands back.
TEST_F(LogMdiPrintTest, TheProgressGoneStopsThePrintAndKeepsTheOldFile) {
    using Away = std::function<void(QProgressDialog&)>;
    const std::pair<const char*, Away> ways[] = {
        {"Cancel", [](QProgressDialog& progress) { progress.findChild<QPushButton*>()->click(); }},
        {"Escape", [](QProgressDialog& progress) { QTest::keyClick(&progress, Qt::Key_Escape); }},
        {"close", [](QProgressDialog& progress) { progress.close(); }},
        {"hide", [](QProgressDialog& progress) { progress.hide(); }},
    };
    // One window serves all four ways, so each later round also shows that a print can start again
    // after a stopped one.
    LogMDI* window = OpenLines(3000);
    ASSERT_NE(window, nullptr);
    const std::string kept = Pdf("kept");
    std::ofstream(kept) << "old";
    for (const auto& [name, away] : ways) {
        SCOPED_TRACE(name);
        bool gone = false;
        QTimer timer;
        // The copy "away = away" is needed because a structured binding cannot be captured
        // directly before C++20.
        QObject::connect(&timer, &QTimer::timeout, [&, away = away] {
            auto* progress = window->findChild<QProgressDialog*>();
            // Waits until pages are being printed, past the measuring of the columns, and acts
            // once per print. The flag is set before the call, so events run by that call cannot
            // set it off again.
            if (gone || progress == nullptr || !progress->labelText().startsWith("Printing page ")) return;
            gone = true;
            away(*progress);
        });
        timer.start(0);
        Print(window, kept);
        EXPECT_TRUE(gone);
        // Compares inside EXPECT_TRUE so that a failure does not dump a whole PDF into the test's
        // output.
        EXPECT_TRUE(ReadFile(kept) == "old") << "the print replaced the old file";
        EXPECT_EQ(Names(), (std::set<std::string>{"kept.pdf", "print.log"}));
        for (QAction* command : window->contextPopupMenu()->actions()) EXPECT_TRUE(command->isEnabled());
    }
    delete window;
}

// Sorting by number downwards puts row 2 (HOSTB) first, and moving section 1 to place 0 puts
// Source before Number. Rows keep their own numbers: they are not counted anew in the sorted
// order.
TEST_F(LogMdiPrintTest, TheListPrintsInTheOrderAndColumnOrderTheUserSees) {
    NumberAndSourceOnly();
    LogMDI* window = Open(Files({Write("two.log", "20240105,10:00:00,HOSTA,1,2,3,HCON+\n"
                                                  "20240105,10:01:00,HOSTB,1,2,3,HCON+\n")}));
    ASSERT_NE(window, nullptr);
    window->logList()->sortByColumn(0, Qt::DescendingOrder);
    window->logList()->header()->moveSection(1, 0);
    EXPECT_EQ(window->listToHtml().toStdString(),
              "<TABLE><TR><TD>Source</TD><TD>Number</TD></TR>"
              "<TR><TD>HOSTB</TD><TD>2</TD>\n</TR>"
              "<TR><TD>HOSTA</TD><TD>1</TD>\n</TR></TABLE>");
    delete window;
}

// A close that comes while the list prints stops the print at its next
// step: the window refuses it until the print has unwound, then goes, and no
// file is left under the name or beside it.
TEST_F(LogMdiPrintTest, ClosingTheWindowDuringAPrintStopsItAndLeavesNoFile) {
    NumberAndSourceOnly();
    // A QPointer, because the window goes by itself after the refused close; it turns null then,
    // where a plain pointer would dangle.
    QPointer<LogMDI> window = OpenLines(3000);
    ASSERT_NE(window, nullptr);
    // The flags start at the values the checks reject, so the test fails if the timer never gets
    // to act during the print.
    bool asked = false, closedThen = true, commandsEnabled = true;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // The override cursor marks the print proper, so the close does not come while the set-up
        // dialog is still open.
        if (QApplication::overrideCursor() == nullptr || asked) return;  // not printing yet
        asked = true;
        commandsEnabled = false;
        for (QAction* command : window->contextPopupMenu()->actions()) commandsEnabled |= command->isEnabled();
        // Returns false, as the window refuses to close under the running print, but the request
        // must be remembered: the checks below expect the window gone without a further close.
        closedThen = window->close();
    });
    timer.start(0);
    Print(window, Pdf("closed"));
    EXPECT_TRUE(asked);
    EXPECT_FALSE(commandsEnabled);
    EXPECT_FALSE(closedThen);
    EXPECT_EQ(Frames(), 0);
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(Names(), std::set<std::string>{"print.log"});
}

// A print that would leave the system short stops with its message and
// leaves no file, as a failed report leaves none.
TEST_F(LogMdiPrintTest, APrintStoppedForMemorySaysSoAndLeavesNoFile) {
    LogMDI* window = OpenLines(300);
    ASSERT_NE(window, nullptr);
    // Set only after the window is open, so that the print, not the loading of the log, meets the
    // shortage.
    window->setMemoryPlaces(memorytest::NothingLeft(teltest::TestFolder()));
    viewertest::ModalAnswerer answerer;
    answerer.Next()
        .Fill("printers", "Print to File (PDF)")
        .Fill("filename", QString::fromStdString(Pdf("short")))
        .Accept();
    answerer.Next().Press(QMessageBox::Ok);
    window->onPrint();
    ASSERT_EQ(answerer.Records().size(), 2u);
    // Record 0 is the set-up dialog, record 1 the message about memory.
    EXPECT_EQ(answerer.Records()[1].text, "The print of the list does not fit in memory and was stopped.");
    EXPECT_EQ(Names(), std::set<std::string>{"print.log"});
    delete window;
}

TEST(LogMdiPrintGeometry, TheMarginIsTwoCentimetresInDevicePixels) {
    const std::pair<int, int> cases[] = {{600, 472}, {300, 236}, {1200, 944}, {127, 100}, {72, 56}};
    for (const auto& [resolution, margin] : cases) EXPECT_EQ(LogMDI::printMargin(resolution), margin) << resolution;
}

// Both ends of a range belong to it, and the gap between two ranges does not: "1-2,5-6" leaves out
// 3 and 4. No range at all means that any page is printed.
TEST(LogMdiPrintGeometry, APageIsInRangeWhenThePrinterRangesHoldIt) {
    struct Case {
        const char* ranges;  // as typed in the dialog; empty: all pages
        std::vector<std::pair<int, bool>> pages;
    };
    const Case cases[] = {
        {"", {{1, true}, {500, true}}},
        {"2-3", {{1, false}, {2, true}, {3, true}, {4, false}}},
        {"4", {{3, false}, {4, true}, {5, false}}},
        {"1-2,5-6", {{2, true}, {3, false}, {4, false}, {5, true}, {7, false}}},
    };
    for (const Case& c : cases) {
        // A new printer for each case, so no range carries over from the one before.
        QPrinter printer;
        printer.setPageRanges(QPageRanges::fromString(c.ranges));
        for (const auto& [page, inRange] : c.pages)
            EXPECT_EQ(LogMDI::pageInRange(page, printer), inRange) << "\"" << c.ranges << "\" page " << page;
    }
}

}  // namespace
