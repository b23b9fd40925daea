#include "net/transport/DeferredStepsC.h"

#include <algorithm>
#include <vector>

namespace {

// Whether a transport step is under way on this thread, and the steps it deferred.
thread_local bool deferring = false;
thread_local std::vector<std::shared_ptr<ChannelStepperC>> deferred;

}  // namespace

DeferredStepsC::DeferredStepsC() : outer_(!deferring) { deferring = true; }

// The steps run in turns, in the order asked for: a step asked for by one
// of them (an owner above the channel that one fed) runs in the next turn.
DeferredStepsC::~DeferredStepsC() {
    if (!outer_) return;
    while (!deferred.empty()) {
        std::vector<std::shared_ptr<ChannelStepperC>> steps;
        steps.swap(deferred);
        for (const auto& stepper : steps) stepper->Run();
    }
    deferring = false;
}

bool DeferredStepsC::Defer(const std::shared_ptr<ChannelStepperC>& stepper) {
    if (!deferring || !stepper) return false;
    if (std::find(deferred.begin(), deferred.end(), stepper) == deferred.end()) deferred.push_back(stepper);
    return true;
}
