#pragma once

#include <memory>

#include "net/transport/ChannelStepperC.h"

// Steps asked for on this thread while an object of this class lives run
// when it ends: a transport thread holds one around each of its own steps,
// so that the owners' steps run after the transport's locks are left. What
// those steps bring their own owners is stepped the same way, in turn.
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
