#pragma once

#include <QList>
#include <Qt>
#include <functional>

class LogListView;
class LogSession;
class QAction;
class QCloseEvent;

// Runs the reads and fills of one log window. While one runs, the window's
// commands are disabled and input is taken between its steps, so that the
// program answers; a close that comes meanwhile, the window's own or Exit's,
// stops the read or fill, and the window closes once the stack has left its
// code.
class LogFillRunner {
public:
    explicit LogFillRunner(LogSession& session) : session(session) {}
    LogFillRunner(const LogFillRunner&) = delete;
    LogFillRunner& operator=(const LogFillRunner&) = delete;

    // The commands that wait while a read or fill runs.
    void setCommands(QList<QAction*> actions) { commands = std::move(actions); }
    // Runs work with the commands disabled; false when it failed or a close
    // came meanwhile: the window is then to close. Work asked for while
    // other work runs is not run (true): one read or fill at a time.
    bool run(const std::function<bool()>& work);
    // For the window's closeEvent: while a read or fill runs, the close waits
    // (the event is ignored, true) and the read or fill is asked to stop.
    bool holdClose(QCloseEvent& event);
    // The session's progress runs show, when given, then takes input.
    void showProgress(std::function<void()> show = {});
    // Fills the list with the session's entries and sorts it by the column
    // and order given; false when the fill was stopped or refused, and then
    // it is not shown. The list keeps its rows until the walk starts, which
    // empties it and sets its columns up with newColumns.
    bool fill(LogListView& list, int sortColumn, Qt::SortOrder sortOrder, const std::function<void()>& newColumns);

private:
    void setBusy(bool on);

    LogSession& session;
    QList<QAction*> commands;
    bool running = false;
    bool closeWanted = false;  // asked while running
};
