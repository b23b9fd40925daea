/*
 * Turns a transport's queued operations into calls that block until their outcome. Call records
 * the operation in pending_, starts it and waits on done_; meanwhile the object's thread, in Run,
 * takes the transport's event and HandleCommEvent writes result_ and posts done_. One pending_,
 * result_ and done_ serve the whole object, so blocking calls must come one at a time.
 */
#include "net/transport/CBSC.h"

#include <chrono>
#include <thread>

#include "foundation/Trace.h"

// The two keys tell Run which source woke it: with key 10, the transport signals as 10 and stop_
// as 11. The thread starts last, when the wait set is complete.
CBSC::CBSC(CommunicationBaseClass* transport, uintptr_t key)
    : transport_(transport), key_(key), stop_(key + 1), stopKey_(key + 1) {
    if (transport_) waitSet_.Add(transport_->GetHandle());
    waitSet_.Add(&stop_);
    started_ = Start();
}

CBSC::~CBSC() {
    // Cleared before the post: otherwise the thread could clear stop_, still read running_ as 1
    // and wait again, and WaitForExit would not return.
    running_ = 0;
    stop_.Post();
    WaitForExit(INFINITE);
    waitSet_.Delete(key_);
    waitSet_.Delete(stopKey_);
}

void CBSC::Run() {
    while (running_) {
        const int result = waitSet_.WaitForAny(INFINITE);
        if (result != 3) {
            DebugPrintLevel(0, "CBSC: wait failed (%d)\n", result);
            BackOff();
            continue;
        }
        const uintptr_t key = waitSet_.GetSignaled();
        if (key == stopKey_) {
            stop_.Clear();
        } else if (key == key_) {
            HandleCommEvent();
        } else {
            DebugPrintLevel(0, "CBSC unknown source!\n");
            BackOff();
        }
    }
}

// A wait set that keeps failing must not spin: pause, unless asked to stop.
void CBSC::BackOff() {
    // Pausing on stop_ instead of just sleeping lets the destructor's post cut the pause short.
    if (stop_.Wait(kBackOffMs) == 6) std::this_thread::sleep_for(std::chrono::milliseconds(kBackOffMs));
}

void CBSC::HandleCommEvent() {
    CriticalSectionGuardC guard(lock_);  // an event taken now belongs to the call already started
    uint32_t code = COMM_NONE;
    uint8_t parameter = 0;
    if (!transport_ || !transport_->GetCommEvent(&code, &parameter)) {
        DebugPrintLevel(0, "CBSC: no event!!!\n");
        return;
    }
    switch (code) {
    case COMM_CONNECT:
        connected_ = 1;
        result_ = true;
        done_.Post();
        break;
    case COMM_DISCONECTED:
        connected_ = 0;
        // A pending Close gets true from this event, whereas a Connect that ends this way returns
        // false.
        result_ = pending_ == COMM_CMD_CLOSE;
        done_.Post();
        break;
    case COMM_CALL_IND:
        // done_ stays unset here, so a call of another kind keeps waiting for its own outcome.
        if (pending_ != COMM_CMD_LISTEN) {
            DebugPrintLevel(0, "Call indication while not listening!!!\n");
            break;
        }
        result_ = true;
        done_.Post();
        break;
    default:
        DebugPrintLevel(0, "CBSC: unhandled event\n");
        break;
    }
}

template <typename F>
bool CBSC::Call(uint32_t operation, F start) {
    if (!transport_ || !started_) return false;  // nothing would ever answer
    {
        // Held across start(), so that a fast answer cannot be handled before done_ is cleared and
        // pending_ is set.
        CriticalSectionGuardC guard(lock_);
        done_.Clear();  // an outcome left from an earlier call must not answer this one
        pending_ = operation;
        if (!start()) return false;
    }
    // Waits without lock_, which HandleCommEvent needs before it can post done_.
    const bool answered = done_.Wait(waitTimeout_) == 3;
    CriticalSectionGuardC guard(lock_);
    done_.Clear();
    return answered && result_;
}

bool CBSC::Connect(const char* address) {
    return Call(COMM_CMD_CONNECT, [&] { return transport_->Connect(address); });
}

bool CBSC::Listen() {
    return Call(COMM_CMD_LISTEN, [&] { return transport_->Listen(); });
}

bool CBSC::Accept(CommunicationBaseClass** newConnection, uintptr_t key) {
    return transport_ && transport_->Accept(newConnection, key);
}

bool CBSC::Disconnect() {
    return Call(COMM_CMD_DISCONNECT, [&] { return transport_->Disconnect(); });
}

bool CBSC::Reject(uint32_t reason) {
    return Call(COMM_CMD_REJECT, [&] { return transport_->Reject(reason); });
}

bool CBSC::Close() {
    return Call(COMM_CMD_CLOSE, [&] { return transport_->Close(); });
}

bool CBSC::SetOptions(const void* options) { return transport_ && transport_->SetOptions(options); }

bool CBSC::GetOptions(void* options) { return transport_ && transport_->GetOptions(options); }

bool CBSC::IsConnected() { return connected_ != 0; }
