/*
 * Shows a flat list over a model of its own and turns a header click into a request instead of a
 * sort: the indicator goes back to the order the rows still have, and a signal carries the order
 * asked for. Two remembered sorts, updated by the header's change signal, make this possible.
 * Copying takes the selected row, gathers the texts of its shown columns and puts them on the
 * clipboard, through one action that the menu and Ctrl+C share.
 */
#include "LogListView.h"

#include <QAction>
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <algorithm>

#include "LogListModel.h"
#include "viewerlib/ShownColumns.h"

LogListView::LogListView(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QTreeView(parent), listModel(new LogListModel(this)) {
    setObjectName(QString::fromLatin1(name));
    setWindowFlags(windowFlags() | flags);
    setAccessibleName(tr("Log entries"));
    // A flat list of rows of one height: the view never measures a million rows.
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    header()->setStretchLastSection(false);
    setModel(listModel);
    header()->setSortIndicatorShown(true);
    header()->setSectionsClickable(true);
    connect(header(), &QHeaderView::sortIndicatorChanged, this, &LogListView::onSortIndicatorChanged);
    connect(header(), &QHeaderView::sectionClicked, this, &LogListView::onSectionClicked);
    // Follows the connections, so that a change of the indicator is recorded in shownSort.
    showSort(0, Qt::AscendingOrder);

    copyAction = new QAction(tr("&Copy"), this);
    copyAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    copyAction->setShortcutContext(Qt::WidgetShortcut);
    addAction(copyAction);
    copyMenu = new QMenu(this);
    copyMenu->setObjectName("copy_menu");
    copyMenu->addAction(copyAction);
    connect(copyAction, &QAction::triggered, this, &LogListView::onCopyToClipboard);
    connect(copyMenu, &QMenu::aboutToShow, this, &LogListView::onRMenuShow);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &LogListView::showRMenu);
}

// Blocks the view's own signals as well as its painting, so sortRequested reaches nobody
// meanwhile. Calls do not nest: one unblockUpdates ends them all.
void LogListView::blockUpdates() {
    setUpdatesEnabled(false);
    blockSignals(true);
}

void LogListView::unblockUpdates() {
    setUpdatesEnabled(true);
    blockSignals(false);
    viewport()->update();
}

void LogListView::showPendingRows() {
    listModel->flush();
    executeDelayedItemsLayout();
}

void LogListView::showSort(int column, Qt::SortOrder order) { header()->setSortIndicator(column, order); }

// Runs for changes made by showSort too, so sortBefore is what the latest change replaced.
void LogListView::onSortIndicatorChanged(int column, Qt::SortOrder order) {
    sortBefore = shownSort;
    shownSort = {column, order};
}

// The header has turned its indicator already.
void LogListView::onSectionClicked() {
    // Copied first, because showSort comes back through onSortIndicatorChanged and overwrites both
    // members. With column 0 ascending, a click on it makes shownSort 0 descending and sortBefore
    // 0 ascending; the header returns to ascending and the signal carries 0 descending.
    const Sort asked = shownSort;
    showSort(sortBefore.column, sortBefore.order);
    emit sortRequested(asked.column, asked.order);
}

QStringList LogListView::cellTexts(int row) const {
    QStringList texts;
    for (int column : ShownColumns(*header())) texts.append(listModel->text(row, column));
    return texts;
}

// Empty cells keep their separators, so a text's place still tells its column.
QString LogListView::rowText(int row) const { return cellTexts(row).join(QLatin1String("  ,  ")); }

// Single selection of whole rows leaves at most one row here; -1 means none.
int LogListView::selectedRow() const {
    const QModelIndexList selected = selectionModel()->selectedRows();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void LogListView::onCopyToClipboard() {
    const int row = selectedRow();
    // Without a selected row the clipboard keeps what it held.
    if (row < 0) return;
    const QStringList texts = cellTexts(row);
    // A row of empty cells would copy only its separators.
    if (std::any_of(texts.begin(), texts.end(), [](const QString& text) { return !text.isEmpty(); }))
        QGuiApplication::clipboard()->setText(texts.join(QLatin1String("  ,  ")));
}

void LogListView::onRMenuShow() { copyAction->setEnabled(selectedRow() >= 0); }

void LogListView::showRMenu() { copyMenu->exec(QCursor::pos()); }

// Ctrl+C belongs to copyAction: the view's own copy of one cell stays out.
void LogListView::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}
