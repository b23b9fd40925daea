#include "net/transport/ChannelStepperC.h"

#include <utility>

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
