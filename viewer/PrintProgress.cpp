#include "PrintProgress.h"

#include <algorithm>

namespace {

// Often enough to follow; rarely enough that a page costs no repaint of its
// own (the bar repaints at once on each new value).
constexpr qint64 kShowIntervalMs = 100;

}  // namespace

PrintProgress::PrintProgress(QWidget* window, int rows) : rows(rows), dialog(window) {
    dialog.setObjectName("print_progress");
    dialog.setWindowTitle(tr("Printing"));
    // Window-modal over a window of the workspace would hold the main window
    // with it: the other log windows and Exit.
    dialog.setWindowModality(Qt::NonModal);
    // Each row is passed over twice: measured, then laid out.
    dialog.setRange(0, std::max(2 * rows, 1));
    // It stays until the print ends, also at its last step.
    dialog.setAutoReset(false);
    dialog.setAutoClose(false);
    measuring(0);
    dialog.show();
}

void PrintProgress::measuring(int rowsMeasured) {
    if (!due(Pass::Columns)) return;
    dialog.setLabelText(tr("Measuring the columns: %1 of %2 rows").arg(QString::number(rowsMeasured),
                                                                        QString::number(rows)));
    dialog.setValue(rowsMeasured);
}

void PrintProgress::printing(int page, int rowsLaidOut) {
    if (!due(Pass::Pages)) return;
    dialog.setLabelText(tr("Printing page %1").arg(page));
    dialog.setValue(rows + rowsLaidOut);
}

void PrintProgress::handOver() {
    handedOver = true;
    dialog.hide();
}

bool PrintProgress::due(Pass now) {
    if (now == shownPass && sinceShown.elapsed() < kShowIntervalMs) return false;
    shownPass = now;
    sinceShown.start();
    return true;
}
