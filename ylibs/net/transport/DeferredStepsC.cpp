#include "net/transport/DeferredStepsC.h"

#include <algorithm>
#include <vector>

namespace {

// Whether a transport step is under way on this thread, and the steps it deferred.
thread_local bool deferring = false;
thread_local std::vector<std::shared_ptr<ChannelStepperC>> deferred;

}  // namespace

DeferredStepsC::DeferredStepsC() : outer_(!deferring) { deferring = true; }

// The steps run outside the scope: what they queue is signalled at once.
DeferredStepsC::~DeferredStepsC() {
    if (!outer_) return;
    deferring = false;
    std::vector<std::shared_ptr<ChannelStepperC>> steps;
    steps.swap(deferred);
    for (const auto& stepper : steps) stepper->Run();
}

bool DeferredStepsC::Defer(const std::shared_ptr<ChannelStepperC>& stepper) {
    if (!deferring || !stepper) return false;
    if (std::find(deferred.begin(), deferred.end(), stepper) == deferred.end()) deferred.push_back(stepper);
    return true;
}
