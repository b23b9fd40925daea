#include "LogFillRunner.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QHeaderView>
#include <algorithm>
#include <limits>
#include <optional>

#include "LogListModel.h"
#include "LogListView.h"
#include "session/LogSession.h"
#include "sources/LogEntry.h"

namespace {

// Past its doubling, the list grows by this part of the rows to come.
constexpr int kFlushParts = 8;

// Lets the pending events through, user input included.
void TakeInput() { QCoreApplication::processEvents(); }

// The view lays out every row again when rows are added: the list doubles at
// each showing while it is small, so a large fill is laid out a few times;
// later steps are an eighth of the rows to come, so the last layouts need
// little new memory.
int FlushStep(int shown, int most) { return std::min(shown, std::max(most / kFlushParts, 1)); }

// Input is taken on both sides of the layout, so a wait is never a slice and
// a layout together.
void ShowPendingRows(LogListView& list) {
    TakeInput();
    list.showPendingRows();
    TakeInput();
}

// Switches sorting on while the list is empty, where it sorts nothing; the
// header takes no clicks until the fill is done.
void SortBeforeFill(LogListView& list, int column, Qt::SortOrder order) {
    list.header()->setSortIndicator(column, order);
    list.setSortingEnabled(true);
    list.header()->setSectionsClickable(false);
}

// Rows are numbered in the order they come, which is time order as long as
// no time went back: the sort of a million rows is then spared.
void SortAfterFill(LogListView& list, bool timesAscending) {
    QHeaderView* header = list.header();
    header->setSectionsClickable(true);
    const int column = header->sortIndicatorSection();
    if (column < 0 || column >= list.rows()->columnCount()) return;
    const LogListViewItem::Column kind = list.rows()->columnKind(column);
    const bool inOrder =
        header->sortIndicatorOrder() == Qt::AscendingOrder &&
        (kind == LogListViewItem::Column::Number || (kind == LogListViewItem::Column::Timestamp && timesAscending));
    if (!inOrder) list.sortByColumn(column, header->sortIndicatorOrder());
}

}  // namespace

bool LogFillRunner::run(const std::function<bool()>& work) {
    if (running) return true;
    setBusy(true);
    showProgress();
    const bool done = work();
    setBusy(false);
    return done && !closeWanted;
}

// Every command in one place: the actions' tool buttons follow them.
void LogFillRunner::setBusy(bool on) {
    running = on;
    for (QAction* action : commands) action->setEnabled(!on);
}

bool LogFillRunner::holdClose(QCloseEvent& event) {
    if (!running) return false;
    closeWanted = true;
    session.requestStop();
    event.ignore();
    return true;
}

void LogFillRunner::showProgress(std::function<void()> show) {
    session.setProgress([show = std::move(show)] {
        if (show) show();
        TakeInput();
    });
}

// The window takes input after each slice; the list shows its new rows in
// growing steps.
bool LogFillRunner::fill(LogListView& list, int sortColumn, Qt::SortOrder sortOrder,
                          const std::function<void()>& newColumns) {
    LogListModel* rows = list.rows();
    const int most = session.entryCount();
    time_t lastTime = std::numeric_limits<time_t>::min();
    bool timesAscending = true;
    std::optional<LogListModel::Filling> filling;  // of the walk that runs
    const bool goOn = session.forEachEntry(
        [&](const LogEntry& entry, const StringC& sourceName) {
            timesAscending = timesAscending && entry.time.GetTime() >= lastTime;
            lastTime = entry.time.GetTime();
            filling->append(entry, sourceName);
        },
        [&list, rows, most] {
            if (rows->pendingRows() >= FlushStep(rows->rowCount(), most))
                ShowPendingRows(list);
            else
                TakeInput();
        },
        [&](std::shared_ptr<const EntryGeneration> entries) {
            filling.emplace(rows->startFill(std::move(entries)));
            list.setSortingEnabled(false);
            newColumns();
            SortBeforeFill(list, sortColumn >= 0 && sortColumn < rows->columnCount() ? sortColumn : 0, sortOrder);
            rows->reserve(session.entryCount());
            lastTime = std::numeric_limits<time_t>::min();
            timesAscending = true;
        });
    if (!goOn) return false;
    ShowPendingRows(list);
    SortAfterFill(list, timesAscending);
    return true;
}
