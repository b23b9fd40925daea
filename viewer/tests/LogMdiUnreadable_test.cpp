// Log files that cannot be read, at the start and on Refresh: the Yes/No box
// says what was met.
#include <QLabel>
#include <QPointer>
#include <chrono>
#include <filesystem>

#include "LogMdiFixture.h"
#include "ModalAnswerer.h"
#include "WidestLine.h"
#include "foundation/tests/Sanitizers.h"

namespace {

using logmditest::LogMdiTest;
using logmditest::Texts;

const char kLine[] = "20240105,10:00:00,HOSTA,1,2,3,HCON+\n";

QString FileBox(const std::string& path, const std::string& error) {
    return QString::fromStdString("There was an errors during reading Tavo log source: " + path + ".\r\n Error: " +
                                  error + "\r\n Do you want to continue?");
}

TEST_F(LogMdiTest, AFileOfNulBytesIsToldAtTheStart) {
    const std::string zeros = Write("zeros.log", std::string(512, '\0'));
    const std::string good = Write("good.log", kLine);
    viewertest::ModalAnswerer answerer;
    answerer.Next().Press(QMessageBox::Yes);
    LogMDI* window = Open(Files({zeros, good}));
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(answerer.Records().size(), 1u);
    EXPECT_EQ(answerer.Records()[0].text,
              FileBox(zeros, "Error parsing log file on line 1. The line holds NUL bytes."));
    EXPECT_EQ(Column(window, 7), (Texts{good}));
    delete window;
}

// Yes keeps the window with what could be read; No closes it.
TEST_F(LogMdiTest, ALogDeletedWhileOpenIsToldOnRefresh) {
    const std::string kept = Write("kept.log", kLine), gone = Write("gone.log", kLine);
    QPointer<LogMDI> window = Open(Files({kept, gone}));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->logList()->rows()->rowCount(), 2);
    std::filesystem::remove(gone);
    {
        viewertest::ModalAnswerer answerer;
        answerer.Next().Press(QMessageBox::Yes);
        window->onRefresh();
        ASSERT_EQ(answerer.Records().size(), 1u);
        EXPECT_EQ(answerer.Records()[0].title, "ERROR");
        EXPECT_EQ(answerer.Records()[0].text,
                  FileBox(gone, "Error openig file: \"" + gone + "\". No such file or directory"));
    }
    ASSERT_FALSE(window.isNull());
    EXPECT_EQ(Column(window, 7), (Texts{kept}));

    viewertest::ModalAnswerer answerer;
    answerer.Next().Press(QMessageBox::No);
    window->onRefresh();
    EXPECT_EQ(answerer.Records().size(), 1u);
    EXPECT_EQ(Frames(), 0);
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(ContextToolBars(), 0);
}

// The rows point at the entries of their logs, which a new read replaces:
// while the question about a log that cannot be read again is open, the list
// still shows what it showed before.
TEST_F(LogMdiTest, TheListShowsItsRowsWhileARefreshAsksAboutALog) {
    const std::string kept = Write("kept.log", "20240105,10:00:00,HOSTKEPT,1,2,3,HCON+\n");
    const std::string gone = Write("gone.log", "20240105,10:30:00,HOSTGONE,1,2,3,HSES+,GUEST7\n");
    QPointer<LogMDI> window = Open(Files({kept, gone}));
    ASSERT_NE(window, nullptr);
    const Texts hosts = Column(window, 3), events = Column(window, 4);
    ASSERT_EQ(hosts, (Texts{"HOSTKEPT", "HOSTGONE"}));
    Write("kept.log", "20240105,11:00:00,HOSTNEW,1,2,3,HSECPW!,user1\n");
    std::filesystem::remove(gone);

    viewertest::ModalAnswerer answerer;
    Texts hostsAsked, eventsAsked;
    answerer.Next()
        .Do([&](QWidget*) {
            window->logList()->viewport()->repaint();
            hostsAsked = Column(window, 3);
            eventsAsked = Column(window, 4);
        })
        .Press(QMessageBox::Yes);
    window->onRefresh();
    ASSERT_EQ(answerer.Records().size(), 1u);
    EXPECT_EQ(hostsAsked, hosts);
    EXPECT_EQ(eventsAsked, events);
    EXPECT_EQ(Column(window, 3), Texts{"HOSTNEW"});
}

// A second session drops the rows of the first before its logs are read.
TEST_F(LogMdiTest, ANewSessionEmptiesTheListBeforeItsLogsAreRead) {
    const std::string first = Write("first.log", kLine);
    LogMDI* window = Open(Files({first}));
    ASSERT_NE(window, nullptr);
    const std::string zeros = Write("zeros.log", std::string(512, '\0'));
    viewertest::ModalAnswerer answerer;
    int rowsAsked = -1;
    answerer.Next()
        .Do([&](QWidget*) {
            window->logList()->viewport()->repaint();
            rowsAsked = window->logList()->rows()->rowCount();
        })
        .Press(QMessageBox::Yes);
    const SessionData second = Files({zeros, first});
    EXPECT_TRUE(window->setSession(&second));
    EXPECT_EQ(rowsAsked, 0);
    EXPECT_EQ(Column(window, 7), (Texts{first}));
    delete window;
}

// A hand-edited session may name a path of megabytes: the box shows its start
// and end, and the question, without laying the whole text out, and wraps
// the cut name inside its edges.
TEST_F(LogMdiTest, APathOfMegabytesIsCutInTheBox) {
    const std::string path = "/" + std::string(10 << 20, 'a') + "/end.log";
    viewertest::ModalAnswerer answerer;
    double widest = 0;
    int width = 0;
    answerer.Next()
        .Do([&](QWidget* box) {
            const QLabel& label = viewertest::BoxLabel(*qobject_cast<QMessageBox*>(box));
            widest = viewertest::WidestLine(label);
            width = label.contentsRect().width();
        })
        .Press(QMessageBox::Yes);
    const auto started = std::chrono::steady_clock::now();
    LogMDI* window = Open(Files({path}));
    const auto took = std::chrono::steady_clock::now() - started;
    ASSERT_NE(window, nullptr);
    // About a second here: the bound only tells a text laid out whole.
    EXPECT_LT(took, std::chrono::seconds(kSanitizer ? 180 : 20));
    ASSERT_EQ(answerer.Records().size(), 1u);
    EXPECT_GT(width, 0);
    EXPECT_LE(widest, width);
    const QString text = answerer.Records()[0].text;
    EXPECT_LT(text.size(), 1000);
    const QStringList lines = text.split("\r\n");
    ASSERT_EQ(lines.size(), 3) << text.toStdString();
    EXPECT_TRUE(lines[0].startsWith("There was an errors during reading Tavo log source: /aaaa")) << text.toStdString();
    EXPECT_TRUE(lines[0].contains(QString::fromUtf8("a\u2026a"))) << text.toStdString();
    EXPECT_TRUE(lines[0].endsWith("aaa/end.log.")) << text.toStdString();
    EXPECT_EQ(lines[1], " Error: Error initialising Tavo file log. File name too long");
    EXPECT_EQ(lines[2], " Do you want to continue?");
    delete window;
}

}  // namespace
