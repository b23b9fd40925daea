#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProgressDialog>

class QWidget;

// The progress of a log window's print, in a dialog over the window: the
// first pass, which measures the columns over every row, then the pages as
// they are laid out and drawn. It leaves the other windows free, and goes
// with the object. However it goes away before (its Cancel, Escape, its
// title bar's close, a hide), the print stops as a close of the window
// would. Its texts are the window's own.
class PrintProgress {
    Q_DECLARE_TR_FUNCTIONS(LogMDI)

public:
    PrintProgress(QWidget* window, int rows);

    // The first pass has measured this many rows.
    void measuring(int rowsMeasured);
    // The page is drawn next; the rows before rowsLaidOut are laid out.
    void printing(int page, int rowsLaidOut);
    // Hides the dialog for another window that follows the print's end; its
    // hiding then stops nothing.
    void handOver();
    bool canceled() const { return dialog.wasCanceled() || (!handedOver && dialog.isHidden()); }

private:
    enum class Pass { None, Columns, Pages };
    // The first step of a pass is shown at once, later ones a few times a second.
    bool due(Pass now);

    int rows;
    QProgressDialog dialog;
    Pass shownPass = Pass::None;
    bool handedOver = false;
    QElapsedTimer sinceShown;
};
