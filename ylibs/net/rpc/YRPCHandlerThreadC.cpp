/*
 * Runs queued calls on a thread of its own. AddTask fills the queue, Action waits for a task or
 * the stop event, and RunOneTask executes one task and then sends its final frame. taskLock_
 * guards active_ and the taking of tasks, but is free during Execute, so that calls can be queued
 * or cancelled meanwhile.
 */
#include "net/rpc/YRPCHandlerThreadC.h"

#include <new>

#include "foundation/MultBasicSemClass.h"
#include "foundation/PollWait.h"
#include "foundation/Trace.h"
#include "net/rpc/YRPCClass.h"
#include "net/rpc/YRPCCommandHandlerC.h"
#include "net/rpc/YRPCTaskC.h"

YRPCHandlerThreadC::YRPCHandlerThreadC(YRPCClass* engine) : engine_(engine) {
    if (!Start()) WarnUnless(false, "ERROR YRPCHandlerThreadC start failed\n");
}

// Stop has to come before the members go, as the thread still uses them.
YRPCHandlerThreadC::~YRPCHandlerThreadC() { Stop(); }

bool YRPCHandlerThreadC::AddTask(uint8_t transactionId, YRPCCommandHandlerC* handler, uint8_t methodId,
                                 const BinaryBufferC& parameters) {
    auto* task = new (std::nothrow) YRPCTaskC(transactionId, handler, methodId, parameters);
    if (task == nullptr) return false;
    CriticalSectionGuardC guard(taskLock_);
    // From here the queue owns the task; RunOneTask deletes it after the run.
    if (tasks_.Put(task)) return true;
    delete task;
    return false;
}

void YRPCHandlerThreadC::Action() {
    MultBasicSemClass waitSet;
    waitSet.Add(&stop_);
    waitSet.Add(&tasks_);
    while (running_) {
        if (waitSet.Wait(INFINITE) != 3) {
            DebugPrintLevel(0, "YRPCHandlerThreadC::Action wait failed\n");
            break;
        }
        if (waitSet.GetSignaled() == stop_.GetKey()) {
            running_ = false;
        } else {
            RunOneTask();
        }
    }
    waitSet.Remove(&tasks_);
    waitSet.Remove(&stop_);
}

void YRPCHandlerThreadC::RunOneTask() {
    YRPCTaskC* task = nullptr;
    {
        CriticalSectionGuardC guard(taskLock_);
        // Stop clears running_ before it takes the lock: either no task is taken here, or Stop
        // finds it in active_ and cancels it.
        if (!running_ || !tasks_.Get(task)) return;
        if (YRPCSignalQueueC* confirmations = engine_->GetConfirmationQueue(task->transactionId))
            confirmations->Clear();  // no stale confirmations from an earlier call
        active_ = task;
    }
    DebugPrintLevel(4, "YRPCHandlerThreadC::Action execute in taksId=%d\n", task->transactionId);
    task->handler->Execute(task->transactionId, task->methodId, task->parameters);
    // Posted before the lock is taken again: KillActiveTask holds the lock while it waits for
    // this, so the other order would deadlock.
    task->done.Post();
    DebugPrintLevel(4, "YRPCHandlerThreadC::Action execute out ksId=%d\n", task->transactionId);

    // A killer that holds the lock keeps the task alive until it has finished with it.
    CriticalSectionGuardC guard(taskLock_);
    active_ = nullptr;
    engine_->SendFinInd(task->transactionId, completions_);
    completions_.Clear();  // nobody waits for the frame to go out
    delete task;
}

void YRPCHandlerThreadC::KillActiveTask() {
    CriticalSectionGuardC guard(taskLock_);
    if (active_ == nullptr) return;
    const int id = active_->transactionId;
    DebugPrintLevelMask(0, 0, "YRPCHandlerThreadC::KillActiveTask taskId = %d\n", id);
    if (EventClass* cancel = engine_->GetCancelEvent(id)) cancel->Post();
    // The wait has no overall limit and keeps taskLock_, so a handler must return once cancelled,
    // and must not call this from its own Execute.
    while (active_->done.Wait(1000) != 3)
        DebugPrintLevelMask(0, 0, "YRPCHandlerThreadC::KillActiveTask: task ID=%d wait while done\n", id);
}

void YRPCHandlerThreadC::KillHandler(YRPCCommandHandlerC* handler) {
    // Held throughout, so the thread cannot start another queued call of this handler before the
    // queue is filtered. KillActiveTask takes the same lock again, so it must be recursive.
    CriticalSectionGuardC guard(taskLock_);
    KillActiveTask();
    // Other handlers' tasks pass through here in order: A1, B1, A2, B2 without A leaves B1, B2.
    EventQueueC<YRPCTaskC*> kept;
    bool removed = false;
    YRPCTaskC* task = nullptr;
    while (tasks_.Get(task)) {
        if (task->handler == handler) {
            DebugPrintLevel(2, "YRPCHandlerThreadC::KillHandler handler %d killed tid=%d \n", handler->GetObjectId(),
                            task->transactionId);
            delete task;
            removed = true;
        } else if (!kept.Put(task)) {
            delete task;
        }
    }
    while (kept.Get(task)) tasks_.Put(task);
    if (!removed) LogSinkWrite("Handler not killed!!!\n", false);
}

int YRPCHandlerThreadC::Stop() {
    // The destructor calls this again after an explicit Stop.
    if (stopped_) return 1;
    stopped_ = true;
    running_ = false;
    stop_.Post();
    KillActiveTask();
    WaitForExit(INFINITE);
    YRPCTaskC* task = nullptr;
    while (tasks_.Get(task)) delete task;
    return 1;
}
