#pragma once

#include <sys/types.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/EventClass.h"
#include "foundation/ThreadClass.h"

// Starts one program, optionally with its standard input and output taken
// from files, watches it from a thread of its own and stops it on request:
// politely through its stop semaphore or SIGTERM, or by force together with
// all its descendants. The program leads a session of its own, so a signal to
// its process group reaches what it started. The object itself is an event,
// set when the watcher thread leaves; the watcher always reaps the program,
// and no signal goes to a process id once it has been reaped.
class ProcessC : public EventClass, public ThreadClass {
public:
    static constexpr int kNoToken = -1;
    static constexpr int kDefaultStopWaitMs = 10000;

    // GetState()
    enum { STATE_NONE = 0, STATE_ENDED = 1, STATE_UNWATCHED = 2 };
    // GetStopResult()
    enum { STOP_NONE = 0, STOP_ON_REQUEST = 1, STOP_BY_SIGTERM = 2, STOP_KILLED = 3 };

    // eventKey 0: the object's own address. A token other than kNoToken asks
    // for a start as another user, which Run refuses.
    ProcessC(uintptr_t eventKey, const char* programPath, int token = kNoToken);
    // Kills a program that still runs, then waits for the watcher.
    ~ProcessC() override;

    // Starts the program (looked up in PATH when the path has no '/') with
    // the arguments after its own path, in `directory` when one is given.
    // An input file becomes standard input, an output file (created or
    // truncated) standard output and error, each on its own. True when the
    // program started; else the error code and text say why.
    virtual bool Run(const std::vector<std::string>& arguments, const char* directory, const char* inputFile,
                     const char* outputFile, bool watch);
    // Graceful: posts the program's stop semaphore, or without one sends
    // SIGTERM to its process group, and kills the group when the program has
    // not ended within the stop wait. Forced: SIGKILL to the program, its
    // process group and every descendant. Returns 1.
    virtual int Terminate(bool graceful);

    int GetLastErrorCode() const;
    const std::string& GetLastErrorText() const { return lastErrorText_; }
    // The system's text for an errno value, up to its first line break.
    static std::string GetErrorText(int code);

    pid_t GetProcessId() const { return pid_; }
    // The exit status, or 128 + the signal that ended the program; -1 before.
    int GetExitCode() const;
    int GetState() const;
    int GetStopResult() const { return stopResult_; }
    void SetStopWait(int ms) { stopWaitMs_ = ms; }

    // The semaphore a started program creates to be asked to stop.
    static std::string StopSemaphoreName(pid_t pid);

protected:
    // The watcher thread's body.
    virtual void Action();
    void Run() override;
    // Starts the watcher and waits until it runs.
    bool Start() override;

private:
    bool Create(const std::vector<std::string>& arguments, const char* directory, int input, int output);
    bool Fail(int code, const std::string& text);
    bool StopBySemaphore();
    void StopBySigterm();
    void KillTree();
    // Under lock_: false once the program was reaped.
    bool SignalGroup(int signal);
    // Whether the program ended within the stop wait.
    bool WaitEnded();
    bool Reaped() const;

    std::string programPath_;
    int token_;
    EventClass started_;
    EventClass ended_;
    bool watch_ = false;
    bool created_ = false;
    pid_t pid_ = -1;
    int stopWaitMs_ = kDefaultStopWaitMs;
    int stopResult_ = STOP_NONE;
    int lastError_ = 0;
    std::string lastErrorText_;

    mutable std::mutex lock_;  // guards the fields below, and every signal against the reaping
    bool reaped_ = false;
    int exitCode_ = -1;
    int state_ = STATE_NONE;
};
