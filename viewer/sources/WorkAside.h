#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <memory>

// A work on a thread of its own and, once asked, its cancel on another. Both
// threads are detached: a caller that stops waiting leaves them to end by
// themselves, so the work and its cancel must own what they use. Neither
// waits for the other: a cancel may still run, or even start, once the work
// is back, and must then do no harm.
class WorkAside {
public:
    WorkAside(std::function<void()> work, std::function<void()> cancel);
    WorkAside(const WorkAside&) = delete;
    WorkAside& operator=(const WorkAside&) = delete;

    // Starts the work; false when no thread could be had: it has then run here.
    bool Start();
    // True once the work is back, waiting at most the time given; in a job's
    // fiber (JobFiber) the thread's event loop runs meanwhile.
    bool WaitBack(std::chrono::milliseconds most);
    // Calls the cancel on a thread of its own, again at each interval until
    // the work is back. Once: later calls do nothing, as do all without a cancel.
    void CancelUntilBack(std::chrono::milliseconds interval);

    // Threads of every WorkAside, work or cancel, that have not ended; an
    // ended one has let go of all it held.
    static int Running();

private:
    struct Shared;
    std::shared_ptr<Shared> shared;
    std::future<void> backFuture;
    bool cancelling = false;
};
