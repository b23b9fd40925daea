#pragma once

#include <QList>
#include <Qt>
#include <cstdint>
#include <functional>

#include "sources/SystemMemory.h"

class LogListView;
class LogSession;
class QAction;
class QCloseEvent;

// Runs the long jobs of one log window: its reads and fills, its reports and
// prints. While one runs, the window's commands are disabled and the list
// takes no sort, and input is taken between the job's steps, so that the
// program answers; a close that comes meanwhile, the window's own or Exit's,
// stops the job, and the window closes once the stack has left its code. A
// job whose memory would leave the system short stops too. Each job runs on
// a fiber of its own, so that the jobs of several windows take turns on the
// GUI thread rather than nest in one another.
class LogJobRunner {
public:
    explicit LogJobRunner(LogSession& session) : session(session) {}
    LogJobRunner(const LogJobRunner&) = delete;
    LogJobRunner& operator=(const LogJobRunner&) = delete;

    // The list the jobs show, and the commands that wait while one runs.
    void attach(LogListView& jobList, QList<QAction*> actions);
    // Where the steps read the memory left; the kernel's files by default.
    void setMemoryPlaces(SystemMemory::Places places) { memoryPlaces = std::move(places); }
    // Runs work as a job; false when it failed or a close came meanwhile:
    // the window is then to close. Work asked for while a job runs is not
    // run (true): one job at a time. Outside a job's fiber the job runs on
    // one of its own, and the events are taken here until it ends.
    bool run(const std::function<bool()>& work);
    // Runs work as a job on a fiber of its own (JobFibers) and returns once
    // it first pauses; ended gets what run would have returned.
    void start(std::function<bool()> work, std::function<void(bool)> ended);
    // For the window's closeEvent: while a job runs, the close waits (the
    // event is ignored, true), the job is asked to stop and the dialogs it
    // shows are closed.
    bool holdClose(QCloseEvent& event);
    // The session's progress runs show, when given, then takes input.
    void showProgress(std::function<void()> show = {});
    // A step of a job: takes input, then tells whether the job goes on: no
    // close came, and what the job took since it began, with owed bytes it
    // will still take, leaves the system its memory.
    bool goesOn(uint64_t owed = 0);
    // The last step stopped the job for memory, not for a close.
    bool outOfMemory() const { return memoryOut && !closeWanted; }
    // Fills the list with the session's entries and sorts it by the column
    // and order given; false when the fill was stopped or refused, and then
    // it is not shown. The list keeps its rows until the walk starts, which
    // empties it and sets its columns up with newColumns.
    bool fill(int sortColumn, Qt::SortOrder sortOrder, const std::function<void()>& newColumns);
    // Sorts the list's rows by the column, taking input meanwhile; false
    // when a close or the memory stopped it, the rows standing as they were.
    bool sort(int column, Qt::SortOrder order);

private:
    void setBusy(bool on);
    // What the job took since it began, with owed bytes, would leave the system short.
    bool runsShort(uint64_t owed);

    LogSession& session;
    LogListView* list = nullptr;
    QList<QAction*> commands;
    SystemMemory::Places memoryPlaces;
    uint64_t residentAtStart = 0;  // of the process, when the job began
    bool running = false;
    bool closeWanted = false;  // asked while running
    bool memoryOut = false;
};
