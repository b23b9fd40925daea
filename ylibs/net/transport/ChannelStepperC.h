#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

// An owner's step for a channel's events, run on the transport's thread at
// the end of a transport step that queued them (see DeferredStepsC), so that
// the owner's own thread is not woken for them. Shared between the channel
// and the steps deferred to it: a deferred step finds the channel gone, never
// freed.
class ChannelStepperC {
public:
    // True when the step took every queued event.
    using StepF = std::function<bool()>;

    // signal sets the channel's event; it is called while the channel is attached.
    explicit ChannelStepperC(std::function<void()> signal) : signal_(std::move(signal)) {}

    // The owner's step; null when there is none. Waits for a step under way.
    void SetStep(StepF step);
    // The channel goes: nothing is run or signalled any more.
    void Detach();
    // Runs the step; sets the event when there is none or it left events.
    void Run();
    // Without the lock: a channel asks during the step itself.
    bool HasStep() const { return hasStep_.load(std::memory_order_acquire); }

private:
    std::mutex lock_;
    std::function<void()> signal_;
    StepF step_;
    std::atomic<bool> hasStep_{false};
};
