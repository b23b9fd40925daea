// The log window's commands that open the filter editor, the report creator
// and the session dialog.
#include <QDialog>
#include <QHeaderView>

#include "LogListView.h"
#include "LogMdiFixture.h"
#include "ModalAnswerer.h"

namespace {

using logmditest::LogMdiTest;
using logmditest::Texts;

class LogMdiCommandsTest : public LogMdiTest {};

TEST_F(LogMdiCommandsTest, AnAcceptedFilterRefillsTheListAndKeepsTheWidths) {
    const std::string path = Write("hosts.log",
                                   "20160314,09:00,alpha,1,2,3,HCON+\n"
                                   "20160314,09:01,beta,1,2,3,HCON-\n"
                                   "20160314,09:02,alpha,1,2,3,HSES+,G1\n");
    LogMDI* window = Open(Files({path}));
    ASSERT_NE(window, nullptr);
    QHeaderView* header = window->logList()->header();
    header->resizeSection(1, 77);
    {
        viewertest::ModalAnswerer answerer;
        answerer.Next().Reject();
        window->onFilter();  // a rejected editor changes nothing
    }
    EXPECT_EQ(Column(window, 0), (Texts{"1", "2", "3"}));
    {
        viewertest::ModalAnswerer answerer;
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
    EXPECT_TRUE(window->findChildren<QDialog*>("ReportCreatorUI").isEmpty());
    EXPECT_TRUE(main.findChildren<QDialog*>("ReportCreatorUI").isEmpty());
    delete window;
}

}  // namespace
