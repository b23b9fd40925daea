#pragma once

#include <chrono>
#include <functional>
#include <memory>

// A job on a stack of its own, run by the thread that resumes it: Resume()
// runs the job until it pauses or ends, and the caller goes on from there.
// The GUI thread runs each long job of a log window on one, so that a job
// that waits gives the thread back to the event loop rather than running the
// loop inside itself: the jobs of several windows then never hold one another
// up, as loops nested in one another's waits would.
//
// A job must never let an exception out: nothing on its stack handles it,
// and the process ends. Nor may it pause, or show a box (whose event loop
// resumes the other jobs), inside a catch block or a destructor run while an
// exception unwinds: the runtime keeps the exceptions being handled per
// thread, not per fiber, and two jobs that leave their catch blocks out of
// order free each other's exception.
class JobFiber {
public:
    // The thread's event loop, which resumes paused fibers.
    class Loop {
    public:
        virtual ~Loop() = default;
        // How many event loops run on the thread now, nested in one another.
        virtual int Depth() const = 0;
        // Resumes the fiber once the time has passed.
        virtual void ResumeAfter(JobFiber& fiber, std::chrono::milliseconds delay) = 0;
    };

    explicit JobFiber(std::function<void()> job);
    // Before the first Resume() or once the job has ended; never while it is paused.
    ~JobFiber();
    JobFiber(const JobFiber&) = delete;
    JobFiber& operator=(const JobFiber&) = delete;

    // Runs the job until it pauses or ends; from the thread's own stack or
    // from another fiber, which goes on once this one pauses.
    void Resume();
    bool Ended() const;

    // The fiber that runs now; none on the thread's own stack.
    static JobFiber* Current();
    // The loop that resumes the fibers of this thread; none by default.
    static void SetLoop(Loop* loop);
    // Gives the thread back to whoever resumed the fiber that runs now, for
    // the time given: the loop resumes it then. False, without a pause, on
    // the thread's own stack, without a loop, and while an event loop that
    // the fiber began runs: its loop would end out of turn. The caller then
    // waits or takes the events itself.
    static bool Pause(std::chrono::milliseconds delay);

private:
    struct State;
    static void Enter();
    void SwitchOut(bool ending);

    std::unique_ptr<State> state;
};
