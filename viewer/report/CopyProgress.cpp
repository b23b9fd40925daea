#include "report/CopyProgress.h"

#include <QApplication>
#include <QProgressDialog>
#include <algorithm>

namespace {

// The bar counts KiB: a file's bytes would overflow its range.
constexpr qint64 kStep = 1024;

}  // namespace

CopyProgress::CopyProgress(QString file) : file(std::move(file)) {}

CopyProgress::~CopyProgress() = default;

void CopyProgress::show(qint64 copied, qint64 total) {
    if (!dialog) {
        if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return;
        // Of no window: the one that asked for the stop may be going.
        dialog = std::make_unique<QProgressDialog>();
        dialog->setObjectName("copy_progress");
        dialog->setWindowTitle(tr("Finishing the File"));
        dialog->setLabelText(
            tr("%1 is being written over with its new bytes. This is finished before the stop.").arg(file));
        dialog->setCancelButton(nullptr);
        // Not modal: the boxes that a stop answers are.
        dialog->setWindowModality(Qt::NonModal);
        dialog->setAutoReset(false);
        dialog->setAutoClose(false);
        dialog->setMinimumDuration(0);
        dialog->setRange(0, static_cast<int>(std::max<qint64>(total / kStep, 1)));
        dialog->show();
    }
    dialog->setValue(static_cast<int>(std::min(copied, total) / kStep));
}
