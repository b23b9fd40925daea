#pragma once

#include <chrono>
#include <functional>

// The fibers of the log windows' jobs on the GUI thread (JobFiber): a job
// runs on one, the event loop resumes it when its pause is over, and the
// fiber goes once its job has ended. A window's job that waits thus gives
// the thread back to the event loop: closing one window never waits for the
// jobs of the others.
class JobFibers {
public:
    // Runs job on a fiber of its own until it first pauses or ends; outside
    // every event loop, as Run does.
    static void Start(std::function<void()> job);
    // Runs job to its end: in place on a fiber, else on a fiber of its own
    // while the events are taken here.
    static void Run(const std::function<void()>& job);
    // The jobs that have not ended.
    static int Running();
    // Takes the events until every job has ended, at most for the time
    // given, and beyond it for as long as holds() is true; false when some
    // have not. From the deadline on, the boxes that jobs show are answered
    // as by Escape while nothing holds, so that the bound holds while a job
    // waits in one.
    static bool FinishAll(std::chrono::milliseconds most, const std::function<bool()>& holds = {});
};
