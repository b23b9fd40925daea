/*
 * Runs the owner's step under lock_, so SetStep and Detach return only after a running step ends;
 * the step itself must therefore call neither.
 */
#include "net/transport/ChannelStepperC.h"

#include <utility>

void ChannelStepperC::SetStep(StepF step) {
    std::lock_guard<std::mutex> guard(lock_);
    step_ = std::move(step);
    hasStep_.store(static_cast<bool>(step_), std::memory_order_release);
}

void ChannelStepperC::Detach() {
    std::lock_guard<std::mutex> guard(lock_);
    step_ = nullptr;
    hasStep_.store(false, std::memory_order_release);
    signal_ = nullptr;
}

void ChannelStepperC::Run() {
    std::lock_guard<std::mutex> guard(lock_);
    if (!signal_) return;
    if (!step_ || !step_()) signal_();
}
