/*
 * Holds the queues between a transport's callers and its worker. Connect, Listen, Disconnect,
 * Close and Reject only queue a command, which TakeCommand hands out; outcomes return through
 * QueueCommEvent and GetCommEvent, with the transport's own event as the signal. The address and
 * reject reason travel beside the command, in members guarded by Lock().
 */
#include "net/transport/CommunicationBaseAsynchClass.h"

#include <cstring>
#include <new>

#include "foundation/Trace.h"

// With key 10, the command queue gets key 11 and the packet queue 12. packets_ stays null when not
// asked for or when its allocation fails, hence the tests before each use.
CommunicationBaseAsynchClass::CommunicationBaseAsynchClass(uintptr_t key, bool withPacketQueue)
    : CommunicationBaseClass(key), commands_(key + 1) {
    if (withPacketQueue) packets_.reset(new (std::nothrow) PacketEventQueueC(key + 2));
    waitSet_.Add(&commands_);
    if (packets_) waitSet_.Add(packets_.get());
}

CommunicationBaseAsynchClass::~CommunicationBaseAsynchClass() {
    waitSet_.Remove(&commands_);
    if (packets_) waitSet_.Remove(packets_.get());
}

bool CommunicationBaseAsynchClass::GetCommEvent(uint32_t* code, uint8_t* parameter) {
    CriticalSectionGuardC guard(commEvents_.Lock());
    auto* oldest = commEvents_.Oldest();
    if (!oldest) {
        if (code) *code = COMM_NONE;
        OwnEvent().Clear();
        return false;
    }
    const CommEventRecord record = oldest->value;
    commEvents_.RemoveOldest();
    // The signal stays set while records remain: with two queued, the first take leaves it set and
    // the second clears it.
    if (--commEventCount_ == 0) OwnEvent().Clear();
    if (code) *code = record.code;
    if (parameter) *parameter = record.parameter;
    return true;
}

// The event is set after the lock is left, so that the woken owner does not
// queue on it; GetCommEvent clears a signal that finds the queue empty.
bool CommunicationBaseAsynchClass::QueueCommEvent(uint32_t code, uint8_t parameter) {
    {
        CriticalSectionGuardC guard(commEvents_.Lock());
        if (!commEvents_.Add(CommEventRecord{code, parameter})) return false;
        if (++commEventCount_ > commEventHighWater_) commEventHighWater_ = commEventCount_;
    }
    OwnEvent().Post();
    return true;
}

int CommunicationBaseAsynchClass::CommEventCount() {
    CriticalSectionGuardC guard(commEvents_.Lock());
    return commEventCount_;
}

bool CommunicationBaseAsynchClass::Connect(const char* address) {
    const char* text = address ? address : "";
    const size_t length = std::strlen(text);
    // Refused rather than cut short. The copy below takes length + 1 bytes to include the
    // terminating zero.
    if (length > static_cast<size_t>(kMaxAddress)) {
        DebugPrintLevel(1, "CommunicationBaseAsynchClass: address of %zu characters refused\n", length);
        return false;
    }
    {
        // Stored before the command is queued, so that the worker finds it there. There is one
        // address_: a second Connect replaces an address not yet read.
        CriticalSectionGuardC guard(Lock());
        std::memcpy(address_, text, length + 1);
    }
    return QueueCommand(COMM_CMD_CONNECT);
}

bool CommunicationBaseAsynchClass::Listen() { return QueueCommand(COMM_CMD_LISTEN); }

bool CommunicationBaseAsynchClass::Disconnect() { return QueueCommand(COMM_CMD_DISCONNECT); }

bool CommunicationBaseAsynchClass::Close() {
    // Waiting commands and packets are dropped first, so that the close does not queue behind
    // them.
    commands_.Clear();
    if (packets_) packets_->Clear();
    if (outgoing_) outgoing_->Clear();
    return QueueCommand(COMM_CMD_CLOSE);
}

bool CommunicationBaseAsynchClass::Reject(uint32_t reason) {
    {
        CriticalSectionGuardC guard(Lock());
        rejectReason_ = reason;
    }
    return QueueCommand(COMM_CMD_REJECT);
}

void CommunicationBaseAsynchClass::SetDebugLevel(int32_t level) { debugLevel_ = level; }

int32_t CommunicationBaseAsynchClass::Send(const uint8_t*, uint32_t, uint32_t, uint32_t, ChannelBaseClass*,
                                           uint8_t* closed) {
    if (closed) *closed = 0;
    DebugPrintLevel(0, "CommunicationBaseAsynchClass: derived class must implement Send\n");
    return 0;
}

// When no command waits, both *command and lastCommand_ keep their values.
bool CommunicationBaseAsynchClass::TakeCommand(uint32_t* command) {
    uint32_t taken = 0;
    if (!commands_.Get(taken)) return false;
    lastCommand_ = taken;
    if (command) *command = taken;
    return true;
}

StringC CommunicationBaseAsynchClass::ConnectAddress() {
    CriticalSectionGuardC guard(Lock());
    // The StringC is built before the lock is released, so a Connect on another thread cannot
    // change address_ halfway through.
    return StringC(address_);
}

uint32_t CommunicationBaseAsynchClass::RejectReason() {
    CriticalSectionGuardC guard(Lock());
    return rejectReason_;
}
