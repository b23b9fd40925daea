#pragma once

#include <QCoreApplication>
#include <QString>
#include <memory>

class QProgressDialog;

// The progress of a copy over a file that a stop came too late for: the
// copy is finished first, and a window names the file until then. It shows
// at the first progress told, where the program has windows, and goes with
// the object. Nothing closes it early: a stop does not end such a copy.
class CopyProgress {
    Q_DECLARE_TR_FUNCTIONS(CopyProgress)

public:
    explicit CopyProgress(QString file);
    ~CopyProgress();
    CopyProgress(const CopyProgress&) = delete;
    CopyProgress& operator=(const CopyProgress&) = delete;

    // Of total bytes, copied are in the file.
    void show(qint64 copied, qint64 total);

private:
    QString file;
    std::unique_ptr<QProgressDialog> dialog;
};
