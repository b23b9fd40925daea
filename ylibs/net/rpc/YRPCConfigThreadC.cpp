/*
 * Runs a thread that makes the own configuration call once per trigger and stores what the peer
 * sends. The constructor posts the first trigger, and Receive posts another while no own call has
 * been acknowledged. A failed attempt posts the handler's event, so that its waiters are not held
 * up.
 */
#include "net/rpc/YRPCConfigThreadC.h"

#include <poll.h>

#include "foundation/BinaryBufferC.h"
#include "foundation/PollWait.h"
#include "foundation/Trace.h"
#include "net/rpc/YRPCClass.h"
#include "net/rpc/YRPCCommandCursorC.h"
#include "net/rpc/YRPCConfigHandler_context.h"
#include "net/rpc/YRPCResultItemC.h"

YRPCConfigThreadC::YRPCConfigThreadC(YRPCClass* engine, YRPCConfigHandler_context* handler)
    : engine_(engine), handler_(handler) {
    // Element 0 set to 1 asks for confirmations; Receive tests the same element of the peer's
    // configuration.
    YMsgDynValueC* confirmations = own_.At(0, true);
    if (confirmations == nullptr || !confirmations->SetInteger(1, 0))
        DebugPrintLevel(0, "YRPCConfigThreadC: own configuration not built\n");
    trigger_.Post();
}

YRPCConfigThreadC::~YRPCConfigThreadC() {
    // Cleared before the posts, so that the woken thread sees it and leaves its loop; stop_ also
    // cuts short a wait for an answer.
    running_ = false;
    trigger_.Post();
    stop_.Post();
    WaitForExit(INFINITE);
}

void YRPCConfigThreadC::Action() {
    while (running_) {
        pollfd fds[2] = {{trigger_.GetHandle(), POLLIN, 0}, {stop_.GetHandle(), POLLIN, 0}};
        int index = -1;
        if (PollWait(fds, 2, INFINITE, &index) != 3) break;
        // Cleared before the attempt: a trigger that Receive posts meanwhile then leads to another
        // round instead of being lost.
        trigger_.Clear();
        if (!running_) break;
        Attempt();
    }
}

void YRPCConfigThreadC::Attempt() {
    DebugPrintLevel(1, "Call for configuration\n");
    ConfigurationC copy;
    {
        // Copying keeps the lock out of the call and its long wait, so Receive is not blocked
        // meanwhile.
        CriticalSectionGuardC guard(configLock_);
        copy.Assign(own_);
    }
    YRPCCommandCursorC cursor;  // a fresh one, so no late item of an earlier attempt is read
    const unsigned result = engine_->NoConfigCall(DefaultSignalQueue, {YRPCClass::kConfigObject, 0}, cursor, &copy);
    if (result != ERROR_Ok) {
        DebugPrintLevelMask(0, 0, "YRPCClass::Connect WARNING - failed to call configuration routine\n");
        handler_->ConfigurationReceived().Post();
        return;
    }
    YRPCResultItemC* item = cursor.FetchResult(kAnswerTimeoutMs, &stop_);
    // Only an end item arriving first counts as acknowledgement; a record, an error or no item is
    // a failure.
    if (item != nullptr && item->GetKind() == RES_Fin) {
        DebugPrintLevel(1, "Configuration sent\n");
        sent_ = true;
    } else {
        DebugPrintLevelMask(0, 0, "YRPCClass::Connect WARNING - timeout occurred while calling configuration\n");
        handler_->ConfigurationReceived().Post();
    }
    if (item != nullptr) {
        cursor.FreeItem(item);
    } else {
        // Without an item the call may still be open, so it is cancelled.
        cursor.Cancel();
    }
}

void YRPCConfigThreadC::Receive(const BinaryBufferC& parameters) {
    CriticalSectionGuardC guard(configLock_);
    received_.Decode(parameters.Data(), static_cast<int>(parameters.Length()));
    if (!sent_) trigger_.Post();
    const YMsgDynValueC* confirmations = received_.At(0);
    if (confirmations != nullptr && confirmations->GetInteger() == 1) {
        // Later attempts then send the peer's own configuration back to it.
        own_.Assign(received_);
        useConfirmations_ = true;
    }
}
