#include "net/rpc/YRPCUserEventSetC.h"

#include <bit>

#include "foundation/Trace.h"

void YRPCUserEventSetC::SetWorker() {
    CriticalSectionGuardC guard(lock_);
    worker_ = std::this_thread::get_id();
}

void YRPCUserEventSetC::SetStepping(bool stepping) {
    CriticalSectionGuardC guard(lock_);
    stepping_ = stepping ? std::this_thread::get_id() : std::thread::id();
    if (!stepping && pending_ != 0) EventClass::Post();
}

void YRPCUserEventSetC::Post(unsigned event) {
    CriticalSectionGuardC guard(lock_);
    if (event >= kMaxEvents) {
        DebugPrintLevel(0, "YRPCUserEventSetC: event %u lost\n", event);
        return;
    }
    ++counters_[event];
    pending_ |= 1u << event;
    const std::thread::id poster = std::this_thread::get_id();
    if (poster != worker_ && poster != stepping_) EventClass::Post();  // no kernel call while set
}

bool YRPCUserEventSetC::Take(unsigned* event) {
    // The worker polls between its waits: nothing pending is seen without
    // the lock (another thread's post meanwhile sets the event).
    if (pending_.load(std::memory_order_acquire) == 0) return false;
    CriticalSectionGuardC guard(lock_);
    const uint32_t pending = pending_;
    if (pending == 0) return false;
    // Bit k of the rotated set is event lastServed_ + 1 + k.
    const unsigned start = (lastServed_ + 1) % kMaxEvents;
    const int skipped = std::countr_zero(std::rotr(pending, static_cast<int>(start)));
    const unsigned i = (start + static_cast<unsigned>(skipped)) % kMaxEvents;
    if (--counters_[i] == 0) pending_ &= ~(1u << i);
    if (pending_ == 0) EventClass::Clear();
    lastServed_ = i;
    *event = i;
    return true;
}
