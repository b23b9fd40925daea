// The log window's commands that open the filter editor, the report creator
// and the session dialog.
#include <QClipboard>
#include <QDialog>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <sstream>

#include "LogListView.h"
#include "LogMdiFixture.h"
#include "ModalAnswerer.h"
#include "params/UniParamsDbSQLite.h"
#include "report/RaportCreator.h"
#include "report/tests/OpenFiles.h"
#include "sources/tests/MemoryPlaces.h"

namespace {

using logmditest::kColumnKeys;
using logmditest::LogMdiTest;
using logmditest::Texts;

// Adds the report setting to the fixture; windows, files and column settings work as in the base
// class.
class LogMdiCommandsTest : public LogMdiTest {
protected:
    // Writes to the export settings database, not to the one that Set changes. It has to run
    // before the report dialog opens. A failed ASSERT in here records the failure but leaves this
    // helper alone, not the calling test.
    static void UseCsvReports() {
        UniParamsDbSQLite settings;
        settings.SetConnectionInfo(TELApp::exportSettingsPath().toUtf8().constData(), "", "");
        ASSERT_TRUE(settings.Load(0));
        ASSERT_TRUE(settings.SetCurrentIntegerParameter("REPORT_TYPE", 0));
    }
};

TEST_F(LogMdiCommandsTest, AnAcceptedFilterRefillsTheListAndKeepsTheWidths) {
    const std::string path = Write("hosts.log",
                                   "20160314,09:00,alpha,1,2,3,HCON+\n"
                                   "20160314,09:01,beta,1,2,3,HCON-\n"
                                   "20160314,09:02,alpha,1,2,3,HSES+,G1\n");
    LogMDI* window = Open(Files({path}));
    ASSERT_NE(window, nullptr);
    QHeaderView* header = window->logList()->header();
    // An unusual width, so that a header rebuilt with default widths would be noticed after the
    // refill.
    header->resizeSection(1, 77);
    {
        viewertest::ModalAnswerer answerer;
        answerer.Next().Reject();
        window->onFilter();  // a rejected editor changes nothing
    }
    EXPECT_EQ(Column(window, 0), (Texts{"1", "2", "3"}));
    {
        viewertest::ModalAnswerer answerer;
        // The filter ignores case: "ALPHA" matches the first and third line. The rows left are
        // numbered afresh, 1 and 2, not 1 and 3.
        answerer.Next().Fill("hostNameEnabled", "1").Fill("hostName", "ALPHA").Press("okBtn");
        window->onFilter();
    }
    EXPECT_EQ(Column(window, 0), (Texts{"1", "2"}));
    EXPECT_EQ(header->sectionSize(1), 77);
    delete window;
}

TEST_F(LogMdiCommandsTest, ACancelledSessionDialogOpensNothing) {
    viewertest::ModalAnswerer answerer;
    answerer.Next().Reject();
    // Made without Open, which needs a finished session; here the session is to come from the
    // dialog. A rejected dialog makes chooseSources return false, and the caller deletes the
    // window.
    auto* window = new LogMDI(&main, "log", {}, true);
    EXPECT_FALSE(window->chooseSources());
    delete window;
    EXPECT_EQ(Frames(), 0);
}

TEST_F(LogMdiCommandsTest, TheReportDialogIsGoneAfterClose) {
    LogMDI* window = Open(Files({Write("one.log", "20160314,09:00,alpha,1,2,3,HCON+\n")}));
    ASSERT_NE(window, nullptr);
    {
        viewertest::ModalAnswerer answerer;
        answerer.Next().Press("ybClose");
        window->onReport();
        ASSERT_EQ(answerer.Records().size(), 1u);
        EXPECT_EQ(answerer.Records()[0].className, "RaportCreator");
    }
    // The dialog is looked for under both possible parents. One that was merely hidden would stay
    // a child and add up with each report.
    EXPECT_TRUE(window->findChildren<QDialog*>("ReportCreatorUI").isEmpty());
    EXPECT_TRUE(main.findChildren<QDialog*>("ReportCreatorUI").isEmpty());
    delete window;
}

TEST_F(LogMdiCommandsTest, TheReportCopyAndPrintFollowTheColumnOrderOnScreen) {
    // Leaves two columns: Number at model index 0 and Source at 1.
    for (const char* key : kColumnKeys) Set(key, 0);
    Set("SHOW_NO_COLUMN", 1);
    Set("SHOW_SOURCE_COLUMN", 1);
    LogMDI* window = Open(Files({Write("one.log", "20160314,09:00,alpha,1,2,3,HCON+\n")}));
    ASSERT_NE(window, nullptr);
    LogListView* list = window->logList();
    // Moves Source in front on screen alone. The model keeps its order, so copy, report and print
    // each have to go through the header's visual order to give alpha before 1.
    list->header()->moveSection(1, 0);

    QApplication::setActiveWindow(&main);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    list->setFocus();
    // The index counts model columns, so this is still the number cell, though it now stands
    // second; the copy takes the whole row.
    list->setCurrentIndex(list->model()->index(0, 0));
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "alpha  ,  1");

    UseCsvReports();
    const std::string csv = folder + "/moved.csv";
    {
        viewertest::ModalAnswerer answerer;
        // Three answers in the order the boxes come: the dialog exports, the message box is
        // confirmed, and the dialog, active again, is closed.
        answerer.Next().Fill("fName", QString::fromStdString(csv)).Press("ybExport");
        answerer.Next().Press(QMessageBox::Ok);
        answerer.Next().Press("ybClose");
        window->onReport();
    }
    std::ostringstream written;
    written << std::ifstream(csv).rdbuf();
    EXPECT_EQ(written.str(), "alpha,1\r\n");

    EXPECT_EQ(window->listToHtml().toStdString(),
              "<TABLE><TR><TD>Source</TD><TD>Number</TD></TR><TR><TD>alpha</TD><TD>1</TD>\n</TR></TABLE>");
    delete window;
}

// Closing the window while its report dialog writes closes the dialog and
// stops the report: the window goes once the report has unwound, and no file
// is left under the name or beside it.
TEST_F(LogMdiCommandsTest, ClosingTheWindowDuringAReportStopsItAndLeavesNoFile) {
    UseCsvReports();
    std::string lines;
    // Enough rows for the report to let the timer in while it is still writing.
    for (int i = 0; i < 3000; ++i) lines += "20160314,09:00,alpha,1,2,3,HCON+\n";
    // A QPointer turns null when the window is deleted, so the test can see that the window went
    // by itself and does not delete it.
    QPointer<LogMDI> window = Open(Files({Write("many.log", lines)}));
    ASSERT_NE(window, nullptr);
    bool closedThen = true;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<RaportCreator*>(QApplication::activeModalWidget());
        // A disabled export button is the sign that writing has begun. Once a close was refused,
        // closedThen is false and later ticks do nothing, so the window is asked just once.
        if (dialog == nullptr || dialog->ybExport->isEnabled() || !closedThen) return;  // not writing yet
        closedThen = window->close();
    });
    viewertest::ModalAnswerer answerer;
    // The timer starts right before Export is pressed. With an interval of 0 it fires whenever the
    // event loop runs, also inside the report.
    answerer.Next()
        .Fill("fName", QString::fromStdString(folder + "/stopped.csv"))
        .Do([&](QWidget*) { timer.start(0); })
        .Press("ybExport");
    window->onReport();
    EXPECT_FALSE(closedThen);
    EXPECT_EQ(answerer.Records().size(), 1u);
    // Frames delivers the deferred deletes, so it comes before the check that the window is gone.
    EXPECT_EQ(Frames(), 0);
    EXPECT_TRUE(window.isNull());
    // The one entry left is many.log: neither stopped.csv nor a partly written file lies beside
    // it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
}

// A report or a fill that would leave the system short stops with its
// message: the report leaves no file, the list is emptied, and the window
// stays for a narrower filter.
TEST_F(LogMdiCommandsTest, AReportOrListThatWouldLeaveTheSystemShortStopsWithItsMessage) {
    UseCsvReports();
    LogMDI* window = Open(Files({Write("hosts.log", "20160314,09:00,alpha,1,2,3,HCON+\n"
                                                   "20160314,09:01,beta,1,2,3,HCON-\n")}));
    ASSERT_NE(window, nullptr);
    // Set after the window was filled, so the opening succeeds and the shortage first meets the
    // report and then the refill.
    window->setMemoryPlaces(memorytest::NothingLeft(teltest::TestFolder()));
    const std::string csv = folder + "/short.csv";
    {
        viewertest::ModalAnswerer answerer;
        // Starts at -1 so that a callback that did not run cannot pass for the expected 0. The
        // report has to close its files before the message waits for the user.
        int heldWhileShown = -1;  // files of the folder open while the box shows
        answerer.Next().Fill("fName", QString::fromStdString(csv)).Press("ybExport");
        answerer.Next().Do([&](QWidget*) { heldWhileShown = FilesOpenIn(folder); }).Press(QMessageBox::Ok);
        answerer.Next().Press("ybClose");
        window->onReport();
        ASSERT_EQ(answerer.Records().size(), 3u);
        EXPECT_EQ(answerer.Records()[1].text, "The report does not fit in memory and was stopped.");
        EXPECT_EQ(heldWhileShown, 0);
    }
    EXPECT_FALSE(std::filesystem::exists(csv));
    {
        viewertest::ModalAnswerer answerer;
        // The filter is accepted unchanged; the refill alone meets the shortage.
        answerer.Next().Press("okBtn");
        answerer.Next().Press(QMessageBox::Ok);
        window->onFilter();
        ASSERT_EQ(answerer.Records().size(), 2u);
        EXPECT_EQ(answerer.Records()[1].text, "The list does not fit in memory and was emptied.");
    }
    EXPECT_EQ(window->logList()->rows()->rowCount(), 0);
    EXPECT_EQ(Frames(), 1);
    delete window;
}

}  // namespace
