#pragma once

#include <cstdint>
#include <mutex>

#include "foundation/EventQueueC.h"

class YRPCClass;

// The engine's queue of transaction ids whose results the caller has taken,
// shared by the engine and its cursors. A cursor hands its ids over with
// Flush: the engine sends them on the cursor's thread when it can, else its
// worker is woken for them.
class YRPCConfirmRequestQueueC : public EventQueueC<uint8_t> {
public:
    YRPCConfirmRequestQueueC() = default;

    void Flush();
    // The engine that sends the queued ids; null once its worker has ended.
    void SetEngine(YRPCClass* engine);

private:
    std::mutex engineLock_;
    YRPCClass* engine_ = nullptr;  // under engineLock_
};
