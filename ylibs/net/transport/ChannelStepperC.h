#pragma once

#include <functional>
#include <memory>
#include <mutex>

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

private:
    std::mutex lock_;
    std::function<void()> signal_;
    StepF step_;
};

// Steps asked for on this thread while an object of this class lives run
// when it ends: a transport thread holds one around each of its own steps,
// so that the owners' steps run after the transport's locks are left.
class DeferredStepsC {
public:
    DeferredStepsC();
    ~DeferredStepsC();
    DeferredStepsC(const DeferredStepsC&) = delete;
    DeferredStepsC& operator=(const DeferredStepsC&) = delete;

    // Queues stepper's run for the end of this thread's transport step
    // (once); false when the thread is in none.
    static bool Defer(const std::shared_ptr<ChannelStepperC>& stepper);

private:
    bool outer_;  // an inner scope leaves the steps to the outer one
};
