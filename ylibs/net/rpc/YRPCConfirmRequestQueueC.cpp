/*
 * Has the engine send queued ids on the calling thread, or else wakes the queue's waiter.
 */
#include "net/rpc/YRPCConfirmRequestQueueC.h"

#include "net/rpc/YRPCClass.h"

void YRPCConfirmRequestQueueC::Flush() {
    if (LooksEmpty()) return;  // whoever puts an id flushes after it
    {
        // Held during the send, so SetEngine(nullptr) returns only when no send still uses the
        // engine.
        std::lock_guard<std::mutex> guard(engineLock_);
        if (engine_ != nullptr && engine_->SendConfirmations()) return;
    }
    Announce();
}

void YRPCConfirmRequestQueueC::SetEngine(YRPCClass* engine) {
    std::lock_guard<std::mutex> guard(engineLock_);
    engine_ = engine;
}
