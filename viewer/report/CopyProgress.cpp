#include "report/CopyProgress.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// The bar counts KiB: a file's bytes would overflow its range.
constexpr qint64 kStep = 1024;
// The status of a program that left a copy unfinished.
constexpr int kLeftUnfinished = 1;
// Wide enough for a path and a sentence on a line.
constexpr int kLabelWidth = 480;

// Hides every window, gets that to the screen and ends the program; a
// thread held in a call of the storage does not keep a window up meanwhile.
[[noreturn]] void EndProgram() {
    for (QWidget* widget : QApplication::topLevelWidgets()) widget->hide();
    QGuiApplication::sync();
    std::fflush(nullptr);
    std::_Exit(kLeftUnfinished);
}

}  // namespace

// A dialog that only its owner ends: Escape and the user's close are
// refused, and the title bar has no close button. The application's quit
// closes every window, this one too, lest the quit fail: the owner shows it
// again.
class CopyProgress::Window : public QDialog {
public:
    explicit Window(QWidget* parent)
        : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
          label(new QLabel(this)),
          bar(new QProgressBar(this)),
          end(new QPushButton(CopyProgress::tr("End Sorvi"), this)) {
        setObjectName("copy_progress");
        setWindowTitle(CopyProgress::tr("Finishing the File"));
        // Not modal: the boxes that a stop answers are, and the other windows stay free.
        setWindowModality(Qt::NonModal);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setMinimumWidth(kLabelWidth);
        end->setObjectName("end_program");
        end->setAutoDefault(false);
        end->hide();
        connect(end, &QPushButton::clicked, [] { EndProgram(); });
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(label);
        layout->addWidget(bar);
        layout->addWidget(end, 0, Qt::AlignRight);
        qApp->installEventFilter(this);
    }

    void reject() override {}

    void reappear() {
        quitting = false;
        show();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == qApp && event->type() == QEvent::Quit) quitting = true;
        return QDialog::eventFilter(watched, event);
    }

    QLabel* const label;
    QProgressBar* const bar;
    QPushButton* const end;

protected:
    void closeEvent(QCloseEvent* event) override {
        if (!quitting) event->ignore();
    }

private:
    bool quitting = false;
};

CopyProgress::CopyProgress(QWidget* window, QString file, Bytes bytes)
    : over(window), file(std::move(file)), bytes(bytes) {}

CopyProgress::~CopyProgress() { delete window.data(); }

CopyProgress::State CopyProgress::StateOf(const StagedCopy::Progress& now) {
    if (now.still >= kStill) return State::Still;
    return now.stopped ? State::Stopped : State::Copying;
}

QString CopyProgress::text(State state, const StagedCopy::Progress& now) const {
    switch (state) {
    case State::Copying:
        if (bytes == Bytes::Old) return tr("The old bytes of %1 are being put back.").arg(file);
        return tr("%1 is being written over with its new bytes.").arg(file);
    case State::Stopped:
        return tr("%1 is being written over with its new bytes. This is finished before the stop.").arg(file);
    case State::Still:
        break;
    }
    return tr("The copy into %1 has not moved on for %2 seconds: its disk may not answer. The old bytes of the "
              "file are kept in %3. End Sorvi to leave the file as it is now, maybe part written; the next start "
              "offers to put the old bytes back.")
        .arg(file, QString::number(std::chrono::duration_cast<std::chrono::seconds>(now.still).count()), now.keptIn);
}

void CopyProgress::show(const StagedCopy::Progress& now) {
    if (!window) {
        if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return;
        window = new Window(over);
        window->bar->setRange(0, static_cast<int>(std::max<qint64>(now.total / kStep, 1)));
        window->label->setText(text(State::Copying, now));
        window->show();
    }
    if (window->isHidden()) window->reappear();
    const State state = StateOf(now);
    // The seconds of a still copy go on.
    if (state != shownState || state == State::Still) window->label->setText(text(state, now));
    window->end->setVisible(state == State::Still);
    shownState = state;
    window->bar->setValue(static_cast<int>(std::min(now.copied, now.total) / kStep));
}
