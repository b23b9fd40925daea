#include "LogJobRunner.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <algorithm>
#include <limits>
#include <optional>

#include "JobFibers.h"
#include "LogListModel.h"
#include "LogListView.h"
#include "foundation/HugePageHeap.h"
#include "session/LogSession.h"
#include "sources/JobFiber.h"
#include "sources/LogEntry.h"
#include "sources/WorkAside.h"

namespace {

// How often a sort aside is looked at: input is taken and the job may stop.
constexpr std::chrono::milliseconds kSortCheck{50};

// Past its doubling, the list grows by this part of the rows to come.
constexpr int kFlushParts = 8;

// Lets the pending events through, user input included: on a job's fiber
// the event loop takes them and resumes the job after; where it may not
// pause (a dialog of the job runs its own loop), they are taken here.
void TakeInput() {
    if (!JobFiber::Pause(std::chrono::milliseconds::zero())) QCoreApplication::processEvents();
}

// Input is taken on both sides of the layout, so a wait is never a slice and
// a layout together.
void ShowPendingRows(LogListView& list) {
    TakeInput();
    list.showPendingRows();
    TakeInput();
}

// The view lays out every row again when rows are added: the list doubles at
// each showing while it is small, so a large fill is laid out a few times;
// later steps are an eighth of the rows to come, so the last layouts need
// little new memory.
int FlushStep(int shown, int most) { return std::min(shown, std::max(most / kFlushParts, 1)); }

// Rows are numbered in the order they come, which is time order as long as
// no time went back: the sort of a million rows is then spared, and so is
// the memory of its keys.
bool SortFollowsFill(const LogListView& list, bool timesAscending) {
    const int column = list.header()->sortIndicatorSection();
    if (column < 0 || column >= list.rows()->columnCount()) return false;
    const LogListViewItem::Column kind = list.rows()->columnKind(column);
    return list.header()->sortIndicatorOrder() != Qt::AscendingOrder ||
           !(kind == LogListViewItem::Column::Number || (kind == LogListViewItem::Column::Timestamp && timesAscending));
}

// A dialog that lies over the window, also through the dialogs over it.
bool LiesOver(const QWidget& dialog, const QWidget& window) {
    for (const QWidget* parent = dialog.parentWidget(); parent != nullptr; parent = parent->parentWidget())
        if (parent == &window) return true;
    return false;
}

// The modal dialogs over the window, the last opened first; one that refuses
// to close stays.
void CloseDialogsOver(const QWidget& window) {
    for (QWidget* dialog = QApplication::activeModalWidget(); dialog != nullptr && LiesOver(*dialog, window);
         dialog = QApplication::activeModalWidget()) {
        if (!dialog->close()) return;
    }
}

}  // namespace

void LogJobRunner::attach(LogListView& jobList, QList<QAction*> actions) {
    list = &jobList;
    commands = std::move(actions);
}

bool LogJobRunner::run(const std::function<bool()>& work) {
    if (running) return true;
    if (JobFiber::Current() == nullptr) {
        bool done = true;
        JobFibers::Run([this, &work, &done] { done = run(work); });
        return done;
    }
    residentAtStart = SystemMemory::Resident();
    memoryOut = false;
    // The reads count the list their entries will make, with the keys of the
    // sort that follows its fill where one will.
    session.setListBytesPerEntry(LogListModel::kBytesPerRow +
                                 (SortFollowsFill(*list, true) ? LogListModel::kSortBytesPerRow : 0));
    session.setListBytesHeld(list->rows()->viewBytesHeld());
    setBusy(true);
    showProgress();
    const bool done = work();
    setBusy(false);
    return done && !closeWanted;
}

// Every command in one place: the actions' tool buttons follow them. A sort
// would move the rows under a report or a print.
void LogJobRunner::setBusy(bool on) {
    running = on;
    for (QAction* action : commands) action->setEnabled(!on);
    list->header()->setSectionsClickable(!on);
}

void LogJobRunner::start(std::function<bool()> work, std::function<void(bool)> ended) {
    JobFibers::Start([this, work = std::move(work), ended = std::move(ended)] { ended(run(work)); });
}

bool LogJobRunner::holdClose(QCloseEvent& event) {
    if (!running) return false;
    closeWanted = true;
    session.requestStop();
    CloseDialogsOver(*list->parentWidget());
    event.ignore();
    return true;
}

void LogJobRunner::showProgress(std::function<void()> show) {
    session.setProgress([show = std::move(show)] {
        if (show) show();
        TakeInput();
    });
}

bool LogJobRunner::goesOn(uint64_t owed) {
    TakeInput();
    return !closeWanted && !runsShort(owed);
}

bool LogJobRunner::runsShort(uint64_t owed) {
    memoryOut = SystemMemory::RunsOut(residentAtStart, 0, memoryPlaces, owed);
    return memoryOut;
}

// The window takes input after each slice; the list shows its new rows in
// growing steps. While the walk runs, each entry not walked may still come
// as a row.
bool LogJobRunner::fill(int sortColumn, Qt::SortOrder sortOrder, const std::function<void()>& newColumns) {
    LogListModel* rows = list->rows();
    const int most = session.entryCount();
    bool walking = true;
    time_t lastTime = std::numeric_limits<time_t>::min();
    bool timesAscending = true;
    const auto owed = [this, rows, most, &walking, &timesAscending] {
        return rows->bytesOwed(walking ? most - rows->rowCount() - rows->pendingRows() : 0,
                               SortFollowsFill(*list, timesAscending));
    };
    std::optional<LogListModel::Filling> filling;  // of the walk that runs
    const bool goOn = session.forEachEntry(
        [&](const LogEntry& entry, const StringC& sourceName) {
            timesAscending = timesAscending && entry.time.GetTime() >= lastTime;
            lastTime = entry.time.GetTime();
            filling->append(entry, sourceName);
        },
        [&] {
            if (rows->pendingRows() >= FlushStep(rows->rowCount(), most)) {
                TakeInput();
                list->showPendingRows();
            }
            if (!goesOn(owed())) session.requestStop();  // input after the layout
        },
        [&](std::shared_ptr<const EntryGeneration> entries) {
            filling.emplace(rows->startFill(std::move(entries)));
            newColumns();
            list->showSort(sortColumn >= 0 && sortColumn < rows->columnCount() ? sortColumn : 0, sortOrder);
            rows->reserve(session.entryCount());
            lastTime = std::numeric_limits<time_t>::min();
            timesAscending = true;
        });
    walking = false;
    if (!goOn || runsShort(owed())) return false;
    ShowPendingRows(*list);
    if (!SortFollowsFill(*list, timesAscending)) return true;
    return sort(list->header()->sortIndicatorSection(), list->header()->sortIndicatorOrder());
}

// The order is found on a thread aside, reading the rows, which nothing
// changes meanwhile: the commands wait and the header takes no clicks.
bool LogJobRunner::sort(int column, Qt::SortOrder order) {
    LogListModel* rows = list->rows();
    if (!rows->sortedBy(column, order)) {
        if (!goesOn(rows->sortBytes())) return false;
        PrepareHeapGrowth();  // the sort's keys
        SortStop stop;
        std::optional<LogListModel::Indexes> sorted;
        WorkAside aside([rows, column, order, &stop, &sorted] { sorted = rows->sortOrder(column, order, stop); }, {});
        aside.Start();
        // A stopped sort is waited for: it reads the rows until it sees the stop.
        while (!aside.WaitBack(kSortCheck))
            if (!goesOn()) stop.request();
        if (!sorted) return false;
        rows->applySort(*sorted, column, order);
    }
    list->showSort(column, order);
    return true;
}
