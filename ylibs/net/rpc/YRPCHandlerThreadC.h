#pragma once

#include <atomic>
#include <cstdint>

#include "foundation/CriticalSectionClass.h"
#include "foundation/EventClass.h"
#include "foundation/EventQueueC.h"
#include "foundation/ThreadClass.h"
#include "net/rpc/YRPCSignalQueueC.h"

class BinaryBufferC;
class YRPCClass;
class YRPCCommandHandlerC;
class YRPCTaskC;

// One of the engine's callee threads: runs its queued calls one at a time,
// in queue order, and ends each with COMMAND_FIN_IND.
class YRPCHandlerThreadC : public ThreadClass {
public:
    // Starts the thread at once.
    explicit YRPCHandlerThreadC(YRPCClass* engine);
    ~YRPCHandlerThreadC() override;

    void Run() override { Action(); }
    // Ends the thread: cancels the running call, waits for the thread and
    // drops the queued calls. Returns 1.
    int Stop() override;

    // Queues a call with a copy of the parameters; false when it could not be queued.
    bool AddTask(uint8_t transactionId, YRPCCommandHandlerC* handler, uint8_t methodId,
                 const BinaryBufferC& parameters);
    // Signals the running call's cancel event and waits until it returns.
    void KillActiveTask();
    // Cancels the running call and drops the queued calls of one handler.
    void KillHandler(YRPCCommandHandlerC* handler);
    int QueuedTasks() const { return tasks_.Count(); }

private:
    void Action();
    // Takes the oldest task and runs it; nothing when the queue is empty.
    void RunOneTask();

    YRPCClass* const engine_;
    EventQueueC<YRPCTaskC*> tasks_;
    EventClass stop_;
    YRPCSignalQueueC completions_{true};
    YRPCTaskC* active_ = nullptr;  // under taskLock_
    CriticalSectionClass taskLock_;
    std::atomic<bool> running_{true};
    bool stopped_ = false;
};
