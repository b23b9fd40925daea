// The rows of a log window stay readable whatever its session does meanwhile:
// a refresh that reads the sources again, a close during a fill, another
// window on the same log.
#include <QPointer>
#include <QTimer>

#include "LogMdiFixture.h"

namespace {

using logmditest::LogMdiTest;
using logmditest::Texts;

// Enough lines for a read to take input from inside; each line its own texts.
std::string Lines(const std::string& host, const std::string& arg) {
    std::string lines;
    for (int i = 0; i < 3 * 4096; ++i)
        lines += "20240105,10:" + std::to_string(10 + i % 50) + ":00," + host + std::to_string(i % 7) + ",1,2,3,HSES+," +
                 arg + std::to_string(i) + "\n";
    return lines;
}

class LogMdiEntriesTest : public LogMdiTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        LogMdiTest::SetUp();
        Set("USE_SQLITE_STORAGE", GetParam() ? 1 : 0);
    }
};

// The old rows show while the sources read again: every cell reads as before
// from inside the read, and the new rows come after it.
TEST_P(LogMdiEntriesTest, TheOldRowsReadAsBeforeWhileARefreshReadsAgain) {
    const std::string log = Write("a.log", Lines("HOSTA", "GUESTA"));
    LogMDI* window = Open(Files({log}));
    ASSERT_NE(window, nullptr);
    const Texts before = Cells(window);
    Write("a.log", Lines("HOSTB", "GUESTB"));

    EXPECT_EQ(RefreshReadingCells(window), before);
    const Texts after = Cells(window);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_NE(after, before);
    EXPECT_EQ(Column(window, 3).front(), "HOSTB0");
    delete window;
}

// A close asked for while the rows come waits for the fill; the rows shown
// meanwhile read whole until the window goes.
TEST_P(LogMdiEntriesTest, AWindowClosedDuringAFillGoesAfterItsRowsWereRead) {
    const std::string log = Write("a.log", Lines("HOSTA", "GUESTA"));
    int ticksInFill = 0;
    size_t cellsRead = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const QList<LogMDI*> windows = main.findChildren<LogMDI*>();
        if (windows.isEmpty()) return;
        const LogListModel* rows = windows.last()->logList()->rows();
        if (rows->rowCount() + rows->pendingRows() == 0) return;  // not filling yet
        if (++ticksInFill == 1) {
            EXPECT_FALSE(windows.last()->close());  // refused for now: the fill is under way
        }
        cellsRead += Cells(windows.last()).size();
    });
    timer.start(0);
    EXPECT_EQ(Open(Files({log})), nullptr);
    timer.stop();
    EXPECT_GE(ticksInFill, 1);
    EXPECT_GT(cellsRead, 0u);
    EXPECT_EQ(Frames(), 0);
    EXPECT_EQ(ContextToolBars(), 0);
}

// Two windows on one log read it each for itself: a refresh or the close of
// one leaves the other's rows as they were.
TEST_P(LogMdiEntriesTest, TwoWindowsOnOneLogKeepTheirOwnRows) {
    const std::string log = Write("a.log", Lines("HOSTA", "GUESTA"));
    QPointer<LogMDI> first = Open(Files({log}));
    QPointer<LogMDI> second = Open(Files({log}));
    ASSERT_FALSE(first.isNull());
    ASSERT_FALSE(second.isNull());
    const Texts shown = Cells(first);
    EXPECT_EQ(Cells(second), shown);

    Write("a.log", Lines("HOSTB", "GUESTB"));
    second->onRefresh();
    EXPECT_EQ(Cells(first), shown);
    EXPECT_NE(Cells(second), shown);

    first->onRefresh();
    const Texts refreshed = Cells(first);
    delete second;
    EXPECT_EQ(Cells(first), refreshed);
    EXPECT_EQ(Column(first, 3).front(), "HOSTB0");
    delete first;
}

INSTANTIATE_TEST_SUITE_P(Storages, LogMdiEntriesTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "SQLite" : "Memory"; });

}  // namespace
