#include "net/rpc/YRPCUserEventSetC.h"

#include "foundation/Trace.h"

void YRPCUserEventSetC::SetWorker() {
    CriticalSectionGuardC guard(lock_);
    worker_ = std::this_thread::get_id();
}

void YRPCUserEventSetC::Post(unsigned event) {
    CriticalSectionGuardC guard(lock_);
    uint32_t* counter = counters_.At(static_cast<int>(event), true);
    if (counter == nullptr) {
        DebugPrintLevel(0, "YRPCUserEventSetC: event %u lost\n", event);
        return;
    }
    ++*counter;
    ++total_;
    if (std::this_thread::get_id() != worker_) EventClass::Post();  // no kernel call while set
}

bool YRPCUserEventSetC::Take(unsigned* event) {
    CriticalSectionGuardC guard(lock_);
    const int highest = counters_.HighestUsed();
    if (total_ == 0) return false;
    int i = After(lastServed_, highest);
    for (int probe = 0; probe <= highest; ++probe, i = After(i, highest)) {
        uint32_t* counter = counters_.At(i);
        if (counter != nullptr && *counter > 0) {
            --*counter;
            if (--total_ == 0) EventClass::Clear();
            lastServed_ = i;
            *event = static_cast<unsigned>(i);
            return true;
        }
    }
    return false;
}
