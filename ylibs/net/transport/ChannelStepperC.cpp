#include "net/transport/ChannelStepperC.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Whether a transport step is under way on this thread, and the steps it deferred.
thread_local bool deferring = false;
thread_local std::vector<std::shared_ptr<ChannelStepperC>> deferred;

}  // namespace

void ChannelStepperC::SetStep(StepF step) {
    std::lock_guard<std::mutex> guard(lock_);
    step_ = std::move(step);
}

void ChannelStepperC::Detach() {
    std::lock_guard<std::mutex> guard(lock_);
    step_ = nullptr;
    signal_ = nullptr;
}

void ChannelStepperC::Run() {
    std::lock_guard<std::mutex> guard(lock_);
    if (!signal_) return;
    if (!step_ || !step_()) signal_();
}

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
