#pragma once

#include <QCoreApplication>
#include <QPointer>
#include <QString>
#include <chrono>

#include "report/StagedCopy.h"

class QWidget;

// The window of a copy that writes a file over in place: it names the file
// from the first old byte written over to the copy's end, which a stop
// waits for. Nothing closes it early, Escape and the title bar's close
// included. Once the copy has not moved on for kStill (a storage that no
// longer answers), it says where the old bytes are kept and offers to end
// the program: the windows go at once, and the program as soon as the
// system lets it, the file maybe part written. It shows over the window
// given (so that a modal dialog there does not hold it), where the program
// has windows, and goes with the object.
class CopyProgress {
    Q_DECLARE_TR_FUNCTIONS(CopyProgress)

public:
    static constexpr std::chrono::seconds kStill{30};
    // What is being written: a file's new bytes, or old ones put back.
    enum class Bytes { New, Old };

    CopyProgress(QWidget* window, QString file, Bytes bytes = Bytes::New);
    ~CopyProgress();
    CopyProgress(const CopyProgress&) = delete;
    CopyProgress& operator=(const CopyProgress&) = delete;

    void show(const StagedCopy::Progress& now);

private:
    class Window;
    enum class State { Copying, Stopped, Still };

    static State StateOf(const StagedCopy::Progress& now);
    QString text(State state, const StagedCopy::Progress& now) const;

    QPointer<QWidget> over;
    QString file;
    Bytes bytes;
    QPointer<Window> window;
    State shownState = State::Copying;
};
