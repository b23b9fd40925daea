#include "PrintProgress.h"

#include <algorithm>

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
    dialog.setLabelText(tr("Measuring the columns: %1 of %2 rows").arg(QString::number(rowsMeasured), QString::number(rows)));
    dialog.setValue(rowsMeasured);
}

void PrintProgress::printing(int page, int rowsLaidOut) {
    dialog.setLabelText(tr("Printing page %1").arg(page));
    dialog.setValue(rows + rowsLaidOut);
}
