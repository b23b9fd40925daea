// The log window takes input while its sources read: timers run, the caption
// names the source that reads, and closing the window stops the read.
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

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

struct Button {
    QString text;
    bool enabled;
    bool operator==(const Button&) const = default;
    friend void PrintTo(const Button& button, std::ostream* out) {
        *out << button.text.toStdString() << (button.enabled ? " (enabled)" : " (disabled)");
    }
};

class LogMdiResponsiveTest : public LogMdiTest {
protected:
    LogMDI* Newest() {
        const QList<LogMDI*> windows = main.findChildren<LogMDI*>();
        return windows.isEmpty() ? nullptr : windows.last();
    }
    // The buttons of the context tool bar that the main window shows.
    std::vector<Button> ShownButtons() {
        std::vector<Button> found;
        for (QToolBar* bar : main.findChildren<QToolBar*>(Qt::FindDirectChildrenOnly)) {
            if (!bar->objectName().endsWith("_context_toolbar") || !bar->isVisible()) continue;
            for (QToolButton* button : bar->findChildren<QToolButton*>())
                if (button->isVisible()) found.push_back({button->text(), button->isEnabled()});
        }
        return found;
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

// While it reads, the window stands at the size it will have, inside the
// workspace, with its commands shown but disabled until the read is done.
TEST_F(LogMdiResponsiveTest, TheWindowIsShownAtItsSizeWithItsCommandsWhileItReads) {
    const std::string big = Write("big.log", ManyLines());
    QRect frameThen, area;
    std::vector<Button> buttonsThen;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        LogMDI* window = Newest();
        if (window == nullptr || !frameThen.isNull()) return;
        frameThen = window->parentWidget()->geometry();
        area = main.workspace()->viewport()->rect();
        buttonsThen = ShownButtons();
    });
    timer.start(0);
    LogMDI* window = Open(Files({big}));
    timer.stop();
    ASSERT_NE(window, nullptr);

    EXPECT_TRUE(area.contains(frameThen)) << frameThen.x() << "," << frameThen.y() << " " << frameThen.width()
                                          << "x" << frameThen.height();
    EXPECT_EQ(frameThen.height(), window->parentWidget()->height());
    EXPECT_EQ(frameThen.height(), static_cast<int>(main.height() * 0.75));
    // The columns are known only once the list is filled.
    EXPECT_GT(frameThen.width(), main.width() / 2);
    const std::vector<Button> commands = {
        {"Refresh", false}, {"Open Filter", false}, {"Create Raport", false}, {"Print", false}};
    EXPECT_EQ(buttonsThen, commands);
    std::vector<Button> enabled = commands;
    for (Button& button : enabled) button.enabled = true;
    EXPECT_EQ(ShownButtons(), enabled);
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
    EXPECT_GE(ticks, 1);
    EXPECT_EQ(Frames(), 0);
    EXPECT_TRUE(window.isNull());
}

// A close that comes while the list fills, at the start, after a Filter or
// during a Refresh, waits for the fill to stop: the rows shown meanwhile
// still read, then the window goes with its entries.
TEST_F(LogMdiResponsiveTest, ClosingWhileTheListFillsClosesTheWindowAfterTheFill) {
    const std::string big = Write("big.log", ManyLines());
    enum class Fill { First, Filter, Refresh };
    for (const Fill fill : {Fill::First, Fill::Filter, Fill::Refresh}) {
        SCOPED_TRACE(static_cast<int>(fill));
        viewertest::ModalAnswerer answerer;
        QPointer<LogMDI> window = fill == Fill::First ? nullptr : Open(Files({big}));
        bool filling = false;
        const auto watch = [&] {
            QObject::connect(window->logList()->rows(), &QAbstractItemModel::rowsInserted, [&] { filling = true; });
        };
        if (window) watch();
        int rowsAtClose = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (!window) {
                window = Newest();
                if (window) watch();
            }
            if (!filling || rowsAtClose > 0) return;
            rowsAtClose = window->logList()->rows()->rowCount();
            const std::vector<Button> buttons = ShownButtons();  // disabled: the fill is under way
            EXPECT_EQ(std::count_if(buttons.begin(), buttons.end(), [](const Button& b) { return !b.enabled; }), 4);
            EXPECT_FALSE(window->close());
            for (int column = 0; column < window->logList()->rows()->columnCount(); ++column)
                EXPECT_EQ(Column(window, column).size(), static_cast<size_t>(rowsAtClose));
        });
        timer.start(0);
        switch (fill) {
        case Fill::First:
            EXPECT_EQ(Open(Files({big})), nullptr);
            break;
        case Fill::Filter:
            answerer.Next().Press("okBtn");
            window->onFilter();
            break;
        case Fill::Refresh:
            window->onRefresh();
            break;
        }
        timer.stop();
        EXPECT_GT(rowsAtClose, 0);
        EXPECT_EQ(Frames(), 0);
        EXPECT_TRUE(window.isNull());
        QCoreApplication::processEvents();  // the main window paints without it
    }
}

}  // namespace
