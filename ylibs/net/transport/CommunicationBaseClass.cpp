/*
 * Keeps two lists of channels, the registered ones and the users, and passes received data and
 * confirmations on to them; the other operations get default answers that a subclass can override.
 * Registering sets a channel's transport pointer and lists it, and releasing clears the pointer
 * and unlists it, each under the one lock that the broadcasts also hold, so a broadcast cannot
 * meet a half-done change. The defaults do no transport work: they return a fixed value, some
 * after a trace line.
 */
#include "net/transport/CommunicationBaseClass.h"

#include "foundation/Trace.h"
#include "net/transport/ChannelBaseClass.h"
#include "net/transport/PacketMemPool.h"

namespace {

// Unlinks value from the list, keeping the order of the rest; false when absent.
// The values older than it move up one node and the oldest node goes.
bool Unlink(LinkedListC<ChannelBaseClass*>& list, ChannelBaseClass* value) {
    // With A, B, C listed newest first, unlinking B copies C into B's node and drops the last
    // node, which leaves A, C. A value listed twice loses only its newest entry.
    auto* node = list.Newest();
    while (node && node->value != value) node = node->next;
    // Leaving here matters: going on to RemoveOldest would drop some other channel.
    if (!node) return false;
    for (; node->next; node = node->next) node->value = node->next->value;
    return list.RemoveOldest();
}

// Returns 0 so that a default can pass the result straight on; the trace is the only sign that
// nothing was done.
int32_t NotImplemented(const char* operation) {
    DebugPrintLevel(0, "CommunicationBaseClass: derived class must implement %s\n", operation);
    return 0;
}

}  // namespace

// The pool is shared by the process and an existing one is left as it is, so 8 is only a starting
// size; the pool grows when its blocks are all in use.
CommunicationBaseClass::CommunicationBaseClass(uintptr_t key) : event_(key) { CreatePacketPool(8); }

CommunicationBaseClass::~CommunicationBaseClass() {
    // Channels that outlive their transport must not keep a pointer to it.
    ForEachChannel([](ChannelBaseClass* channel) { channel->SetTransport(nullptr); });
    // Users are a separate list, so a channel attached only as a user is not reached by the loop
    // above.
    ForEachUser([](ChannelBaseClass* user) { user->SetTransport(nullptr); });
}

BasicSemClass* CommunicationBaseClass::GetHandle() { return &event_; }

bool CommunicationBaseClass::SetOptions(const void*) { return true; }

bool CommunicationBaseClass::GetOptions(void*) { return true; }

bool CommunicationBaseClass::Accept(CommunicationBaseClass**, uintptr_t) { return false; }

bool CommunicationBaseClass::Reject(uint32_t) {
    DebugPrintLevel(0, "Reject not defined for this class\n");
    return false;
}

bool CommunicationBaseClass::RegisterChannel(ChannelBaseClass* channel) {
    if (!channel) return false;
    CriticalSectionGuardC guard(lock_);
    // The pointer is set before the channel is listed, so a channel found in the list already
    // knows its transport.
    channel->SetTransport(this);
    return channels_.Add(channel);
}

bool CommunicationBaseClass::AttachUser(ChannelBaseClass* user) {
    if (!user) return false;
    CriticalSectionGuardC guard(lock_);
    user->SetTransport(this);
    return users_.Add(user);
}

bool CommunicationBaseClass::ReleaseChannel(ChannelBaseClass* channel) {
    if (!channel) return false;
    CriticalSectionGuardC guard(lock_);
    // The pointer goes first, inside the lock; the result then speaks only of the list.
    channel->SetTransport(nullptr);
    return Unlink(channels_, channel);
}

bool CommunicationBaseClass::DetachUser(ChannelBaseClass* user) {
    if (!user) return false;
    CriticalSectionGuardC guard(lock_);
    user->SetTransport(nullptr);
    return Unlink(users_, user);
}

void CommunicationBaseClass::SetDebugLevel(int32_t) {}

StringC CommunicationBaseClass::GetName() { return StringC("<unspecified>"); }

uint32_t CommunicationBaseClass::GetMaxPacketSize() { return kMaxPacketSize; }

int32_t CommunicationBaseClass::SendCtrl(uint32_t, uint32_t, uint32_t, uint32_t) {
    return NotImplemented("SendCtrl");
}

bool CommunicationBaseClass::OpenChannel(ChannelBaseClass*, const void*) { return false; }

bool CommunicationBaseClass::CloseChannel(ChannelBaseClass*) { return false; }

bool CommunicationBaseClass::GetChannelInfo(ChannelBaseClass*, void*) { return false; }

int32_t CommunicationBaseClass::EnableRead() { return NotImplemented("EnableRead"); }

int32_t CommunicationBaseClass::EndOfTransfer(uint32_t) { return NotImplemented("EndOfTransfer"); }

int32_t CommunicationBaseClass::Flush() { return NotImplemented("Flush"); }

int32_t CommunicationBaseClass::ReceiveResponse(uint32_t) {
    DebugPrintLevel(0, "ReceiveResponse not defined\n");
    return 0;
}

void CommunicationBaseClass::BroadcastDataConf(uint32_t handle) {
    // The calls run one after another on the caller's thread with the lock held, so a slow channel
    // delays the rest and also anyone registering or releasing.
    ForEachChannel([handle](ChannelBaseClass* channel) { channel->PostDataConf(handle); });
}

void CommunicationBaseClass::BroadcastDataConfToUsers(uint32_t handle) {
    ForEachUser([handle](ChannelBaseClass* user) { user->PostDataConf(handle); });
}

uint32_t CommunicationBaseClass::BroadcastData(const uint8_t* data, uint32_t length, uint32_t handle,
                                               uint32_t extra) {
    uint32_t result = 0;
    ForEachChannel([&](ChannelBaseClass* channel) {
        // Each call overwrites the result: if three channels return 5, 6 and 7, newest first, the
        // caller gets 7.
        result = static_cast<uint32_t>(channel->PutData(data, static_cast<int32_t>(length), handle, extra));
    });
    return result;
}

void CommunicationBaseClass::BroadcastDataToUsers(const uint8_t* data, uint32_t length) {
    // Users get handle 0 and extra 0, as this call has neither to pass on.
    ForEachUser([&](ChannelBaseClass* user) { user->PutData(data, static_cast<int32_t>(length), 0, 0); });
}

void CommunicationBaseClass::BroadcastEOT() {
    ForEachChannel([](ChannelBaseClass* channel) { channel->PostEOT(); });
}

int CommunicationBaseClass::ChannelCount() {
    // The count is exact only under the lock; it may have changed by the time the caller looks at
    // it.
    CriticalSectionGuardC guard(lock_);
    return channels_.Count();
}
