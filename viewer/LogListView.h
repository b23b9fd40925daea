#pragma once

#include <QStringList>
#include <QTreeView>

class LogListModel;
class QAction;
class QMenu;

// The entry list of a log window: a flat, sortable list over a LogListModel,
// whose rows the user copies to the clipboard with a right-button menu or
// Ctrl+C, and whose painting can be switched off while a window fills it. A
// click on the header asks for a sort, which the window makes as a job of
// its own, rather than sorting the rows at once.
class LogListView : public QTreeView {
    Q_OBJECT

public:
    LogListView(QWidget* parent, const char* name, Qt::WindowFlags flags = {});

    LogListModel* rows() const { return listModel; }

    void blockUpdates();
    void unblockUpdates();
    // Shows the model's pending rows and lays the list out at once, not at
    // the next turn of the event loop.
    void showPendingRows();
    // The row's texts of the shown columns in the order on screen, joined by "  ,  ".
    QString rowText(int row) const;
    // The header shows the rows sorted so.
    void showSort(int column, Qt::SortOrder order);

signals:
    // A click on the header asked for the rows sorted so; the header shows
    // how they stand until they are.
    void sortRequested(int column, Qt::SortOrder order);

public slots:
    void onCopyToClipboard();
    void onRMenuShow();
    void showRMenu();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private slots:
    void onSortIndicatorChanged(int column, Qt::SortOrder order);
    void onSectionClicked();

private:
    struct Sort {
        int column = 0;
        Qt::SortOrder order = Qt::AscendingOrder;
    };
    int selectedRow() const;
    QStringList cellTexts(int row) const;

    LogListModel* listModel;
    QAction* copyAction;
    QMenu* copyMenu;
    Sort shownSort;   // of the header
    Sort sortBefore;  // of the header before its last change
};
