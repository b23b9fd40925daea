#pragma once

#include <atomic>

#include "foundation/CriticalSectionClass.h"
#include "foundation/EventClass.h"
#include "foundation/ThreadClass.h"
#include "foundation/YMsgDynValueC.h"
#include "net/rpc/YMsgAnyArrayClass.h"

class BinaryBufferC;
class YRPCClass;
class YRPCConfigHandler_context;

// Makes the engine's configuration call (object 255, method 0) each time it
// is triggered, and keeps what the peer's configuration call brought.
class YRPCConfigThreadC : public ThreadClass {
public:
    using ConfigurationC = YMsgAnyArrayClass<YMsgDynValueC>;

    // Not started; the first attempt follows as soon as it runs.
    YRPCConfigThreadC(YRPCClass* engine, YRPCConfigHandler_context* handler);
    // Ends a pending attempt at once and waits for the thread.
    ~YRPCConfigThreadC() override;

    void Run() override { Action(); }

    // The peer's configuration: kept, and taken over when it asks for
    // confirmations; an own call follows while none has been acknowledged.
    void Receive(const BinaryBufferC& parameters);
    bool UseConfirmations() const { return useConfirmations_; }
    bool IsSent() const { return sent_; }

    // The peer waits this long for the answer to a configuration call.
    static constexpr int kAnswerTimeoutMs = 45000;

private:
    void Action();
    void Attempt();

    ConfigurationC received_;
    ConfigurationC own_;  // under configLock_
    std::atomic<bool> useConfirmations_{false};
    YRPCClass* const engine_;
    YRPCConfigHandler_context* const handler_;
    std::atomic<bool> running_{true};
    std::atomic<bool> sent_{false};
    EventClass trigger_;
    EventClass stop_;  // ends the wait for an answer when the thread stops
    CriticalSectionClass configLock_;
};
