// A click on the list's header sorts the rows as a job of the window: the
// window takes input meanwhile, a close stops the sort, and a sort that
// would leave the system short is not made.
#include <QHeaderView>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <sstream>

#include "LogListView.h"
#include "LogMdiFixture.h"
#include "ModalAnswerer.h"
#include "sources/tests/MemoryPlaces.h"

namespace {

using logmditest::LogMdiTest;
using logmditest::Texts;

constexpr int kEventColumn = 4;
constexpr int kRows = 100000;

class LogMdiSortTest : public LogMdiTest {
protected:
    // Rows whose guests, and so their event texts, come in no order.
    LogMDI* OpenShuffled() {
        std::ostringstream lines;
        // 7919 shares no factor with 100000, so the guest numbers 0 to 99999 come exactly once
        // each; row 13, for one, gets 102947 % 100000 = 2947. The largest product, 99999 * 7919 =
        // 791892081, still fits an int. Another kRows has to keep both true.
        for (int i = 0; i < kRows; ++i)
            lines << "20240105,10:00:00,HOST,1,2,3,HSES+,G" << (i * 7919) % kRows << "\n";
        return Open(Files({Write("shuffled.log", lines.str())}));
    }
    static void ClickHeader(LogMDI* window, int column) {
        QHeaderView* header = window->logList()->header();
        // The section position is relative to the header's viewport, so the click has to go to
        // that widget and not to the header itself.
        const QPoint middle(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                            header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, middle);
    }
    // The header tells the state: its sections take no clicks while a sort runs, and the tests
    // expect them clickable again afterwards.
    static bool Sorting(LogMDI* window) { return !window->logList()->header()->sectionsClickable(); }
};

TEST_F(LogMdiSortTest, AClickOnTheHeaderSortsTheRowsWhileTheWindowTakesInput) {
    LogMDI* window = OpenShuffled();
    ASSERT_NE(window, nullptr);
    int ticksWhileSorting = 0;
    QTimer timer;
    // The bool adds 0 or 1, so only ticks that fall inside the sort are counted, not those before
    // or after it.
    QObject::connect(&timer, &QTimer::timeout, [&] { ticksWhileSorting += Sorting(window); });
    timer.start(0);
    ClickHeader(window, kEventColumn);
    timer.stop();
    EXPECT_GT(ticksWhileSorting, 0);
    const Texts events = Column(window, kEventColumn);
    EXPECT_TRUE(std::is_sorted(events.begin(), events.end()));
    // The texts sort as strings, G10 before G2. G0 is still first, as no other number begins with
    // 0.
    EXPECT_EQ(events.front(), "Session started. Guest: G0.");
    QHeaderView* header = window->logList()->header();
    EXPECT_EQ(header->sortIndicatorSection(), kEventColumn);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    EXPECT_TRUE(header->sectionsClickable());

    ClickHeader(window, kEventColumn);  // the other way round
    EXPECT_EQ(Column(window, kEventColumn).back(), "Session started. Guest: G0.");
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    delete window;
}

TEST_F(LogMdiSortTest, ClosingTheWindowDuringASortStopsItAndTheWindowGoes) {
    QPointer<LogMDI> window = OpenShuffled();
    ASSERT_NE(window, nullptr);
    bool closedWhileSorting = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // The timer may tick again once the window is gone, so the null check comes before
        // Sorting, which uses the pointer.
        if (window.isNull() || closedWhileSorting || !Sorting(window)) return;
        closedWhileSorting = true;
        EXPECT_FALSE(window->close());  // held until the sort has stopped
    });
    timer.start(0);
    ClickHeader(window, kEventColumn);
    timer.stop();
    EXPECT_TRUE(closedWhileSorting);
    EXPECT_EQ(Frames(), 0);
    EXPECT_TRUE(window.isNull());
}

TEST_F(LogMdiSortTest, ASortThatWouldLeaveTheSystemShortIsNotMadeAndSaysSo) {
    LogMDI* window = OpenShuffled();
    ASSERT_NE(window, nullptr);
    const Texts before = Column(window, kEventColumn);
    // Set only after the list is filled, so that the read is not affected and the sort alone meets
    // the shortage.
    window->setMemoryPlaces(memorytest::NothingLeft(teltest::TestFolder()));
    {
        viewertest::ModalAnswerer answerer;
        // Queued before the click, since the box opens and has to be answered while the click is
        // still being handled.
        answerer.Next().Press(QMessageBox::Ok);
        ClickHeader(window, kEventColumn);
        ASSERT_EQ(answerer.Records().size(), 1u);
        EXPECT_EQ(answerer.Records()[0].text, "The sort does not fit in memory and was stopped.");
    }
    EXPECT_EQ(Column(window, kEventColumn), before);
    QHeaderView* header = window->logList()->header();
    // The indicator must not stay on the clicked column 4, whose order the rows never got.
    EXPECT_EQ(header->sortIndicatorSection(), 0);  // as the rows stand
    EXPECT_TRUE(header->sectionsClickable());
    EXPECT_EQ(Frames(), 1);
    delete window;
}

}  // namespace
