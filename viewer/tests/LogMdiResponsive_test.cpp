// The log window takes input while its sources read: timers run, the caption
// names the source that reads, and closing the window stops the read.
#include <QPointer>
#include <QTimer>

#include "LogMdiFixture.h"
#include "ModalAnswerer.h"

namespace {

using logmditest::LogMdiTest;

// Enough lines for the read to report progress from inside.
std::string ManyLines() {
    std::string lines;
    for (int i = 0; i < 3 * 4096; ++i) lines += "20240105,10:00:00,HOSTA,1,2,3,HCON+,x\n";
    return lines;
}

class LogMdiResponsiveTest : public LogMdiTest {
protected:
    LogMDI* Newest() {
        const QList<LogMDI*> windows = main.findChildren<LogMDI*>();
        return windows.isEmpty() ? nullptr : windows.last();
    }
};

TEST_F(LogMdiResponsiveTest, ATimerRunsWhileTheSourceReads) {
    const std::string big = Write("big.log", ManyLines());
    int ticks = 0;
    QString captionThen;
    int rowsThen = -1;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (++ticks != 2) return;  // the first comes as the source starts, the second from inside its read
        LogMDI* window = Newest();
        ASSERT_NE(window, nullptr);
        captionThen = window->windowTitle();
        rowsThen = window->logList()->rows()->rowCount();
    });
    timer.start(0);
    LogMDI* window = Open(Files({big}));
    timer.stop();
    ASSERT_NE(window, nullptr);
    EXPECT_GE(ticks, 2);
    EXPECT_EQ(captionThen, QString::fromStdString("Log Entries ; " + big));
    EXPECT_EQ(rowsThen, 0);
    EXPECT_EQ(window->logList()->rows()->rowCount(), 3 * 4096);
    delete window;
}

// The window stays until the read has unwound; no question is asked, and the
// second file is never read.
TEST_F(LogMdiResponsiveTest, ClosingTheWindowStopsItsFirstRead) {
    const std::string big = Write("big.log", ManyLines());
    const std::string second = Write("second.log", "20240105,10:00:00,HOSTB,1,2,3,HCON+\n");
    viewertest::ModalAnswerer answerer;
    int ticks = 0;
    QString captionAtClose;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (++ticks != 2) return;
        LogMDI* window = Newest();
        ASSERT_NE(window, nullptr);
        captionAtClose = window->windowTitle();
        EXPECT_FALSE(window->close());  // refused for now: the read is under way
    });
    timer.start(0);
    EXPECT_EQ(Open(Files({big, second})), nullptr);
    timer.stop();
    EXPECT_EQ(captionAtClose, QString::fromStdString("Log Entries ; " + big));
    EXPECT_TRUE(answerer.Records().empty());
    EXPECT_EQ(Frames(), 0);
    EXPECT_EQ(ContextToolBars(), 0);
}

// Refresh waits while a read runs; closing during one closes the window
// once the read has stopped.
TEST_F(LogMdiResponsiveTest, ClosingDuringARefreshClosesTheWindowAfterIt) {
    const std::string big = Write("big.log", ManyLines());
    QPointer<LogMDI> window = Open(Files({big}));
    ASSERT_NE(window, nullptr);
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (++ticks != 1) return;
        ASSERT_FALSE(window.isNull());
        window->onRefresh();  // a second read inside the first is not started
        window->onFilter();   // nor a fill, nor its dialog
        window->close();
        EXPECT_FALSE(window.isNull());
    });
    timer.start(0);
    window->onRefresh();
    timer.stop();
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(Frames(), 0);
    EXPECT_TRUE(window.isNull());
}

}  // namespace
