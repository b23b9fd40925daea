/*
 * Passes a user's requests to the registered transport, and hands out what the transport pushed in
 * through PutData. Message mode goes through the packet queue and a list of handles awaiting
 * confirmation; other modes use the ring buffer. Receive picks the path by mode and confirms
 * through ReceiveResponse after the data lock is left. Without a transport, requests yield false
 * or 0, but data already queued can still be received.
 */
#include "net/transport/ChannelClass.h"

#include <algorithm>
#include <cstring>

#include "foundation/Trace.h"
#include "net/transport/CommunicationBaseClass.h"

ChannelClass::ChannelClass(uintptr_t key, uint32_t mode, uint32_t size) : ChannelBaseClass(key, mode, size) {}

ChannelClass::~ChannelClass() {
    // Done here although the base destructor detaches too: by then the ChannelClass part is gone,
    // and a step still running could call its overrides.
    DetachStep();
    // A channel deleted while registered leaves its transport's list first.
    if (CommunicationBaseClass* transport = Transport()) transport->ReleaseChannel(this);
}

void ChannelClass::SetTransport(CommunicationBaseClass* transport) { StoreTransport(transport); }

uint32_t ChannelClass::GetEvent(uint32_t* parameter) { return TakeEvent(parameter); }

int32_t ChannelClass::Send(const uint8_t* data, uint32_t length, uint32_t handle, uint32_t extra) {
    CommunicationBaseClass* transport = Transport();
    return transport ? transport->Send(data, length, handle, extra, this, nullptr) : 0;
}

bool ChannelClass::Receive(uint8_t* buffer, uint32_t* length, uint32_t* handle, uint32_t* extra) {
    if (!length) return false;
    uint32_t confirm = 0;
    const bool received = IsMessageMode() ? ReceivePacket(buffer, length, handle, extra, &confirm)
                                          : ReceiveBytes(buffer, length, handle, extra, &confirm);
    // The helpers only hand the handle back, because confirming enters the transport, whose lock
    // comes before the data lock in the lock order.
    if (confirm) ReceiveResponse(confirm);  // the data lock is released here
    return received;
}

// One packet; confirm receives the handle to confirm at once (0 for none).
bool ChannelClass::ReceivePacket(uint8_t* buffer, uint32_t* length, uint32_t* handle, uint32_t* extra,
                                 uint32_t* confirm) {
    CriticalSectionGuardC guard(DataLock());
    PacketQueueC* queue = Packets();
    if (!queue) return false;
    // Held from Oldest to TakeOldest, so that the packet being copied is also the one removed.
    CriticalSectionGuardC queued(queue->Lock());
    const PacketC* packet = queue->Oldest();
    if (!packet) return false;
    // A packet of 4096 bytes read with *length 1000 sets *length to 4096 and returns false. An
    // empty packet needs no buffer.
    if (packet->Length() > *length || (!buffer && packet->Length() > 0)) {
        // The packet stays queued; the caller learns the length it needs.
        DebugPrintLevel(1, "Packet.Length(%d) > DataLength(%d)\n", static_cast<int>(packet->Length()),
                        static_cast<int>(*length));
        *length = packet->Length();
        return false;
    }
    if (packet->Length() > 0) std::memcpy(buffer, packet->Data(), packet->Length());
    *length = packet->Length();
    if (extra) *extra = packet->Extra();
    const uint32_t packetHandle = packet->Handle();
    queue->TakeOldest();
    // Listed before Receive confirms it, since ReceiveResponse accepts only a handle found in this
    // list; 0 means that nothing is to be confirmed.
    if (packetHandle) PushResponse(packetHandle);
    if (handle) *handle = packetHandle;
    else *confirm = packetHandle;
    return true;
}

// Up to *length bytes; a read from a full buffer asks the transport to resume.
bool ChannelClass::ReceiveBytes(uint8_t* buffer, uint32_t* length, uint32_t* handle, uint32_t* extra,
                                uint32_t* confirm) {
    CriticalSectionGuardC guard(DataLock());
    Cbuffer* bytes = Buffer();
    if (!bytes) return false;
    // Read before Get makes room. The capacity test keeps a buffer without storage, where 0 equals
    // 0, from counting as full.
    const bool wasFull = bytes->Capacity() > 0 && bytes->Count() == bytes->Capacity();
    const int32_t n = bytes->Get(buffer, static_cast<int32_t>(std::min<uint32_t>(*length, INT32_MAX)));
    *length = static_cast<uint32_t>(std::max(n, 0));
    if (n <= 0) return false;
    if (handle) *handle = wasFull ? 1 : 0;
    if (extra) *extra = 0;
    // Unlike a packet's handle, this one is confirmed at once even when the caller also receives
    // it.
    if (wasFull) *confirm = 1;
    return true;
}

// Message-mode handles must be confirmed in the order received: with 5 and 6 waiting, 6 is refused
// and both stay listed until 5 is confirmed. Stream mode keeps no list and passes the handle
// straight on.
bool ChannelClass::ReceiveResponse(uint32_t handle) {
    if (handle == 0) return true;
    CommunicationBaseClass* transport = Transport();
    if (!IsMessageMode()) return transport && transport->ReceiveResponse(handle) != 0;
    if (!TakeResponse(handle, "ReceiveResponse")) return false;
    if (!transport) {
        DebugPrintLevel(1, "-- Channel error: Transport NULL in ReceiveResponse\n");
        return false;
    }
    return transport->ReceiveResponse(handle) != 0;
}

bool ChannelClass::Open(const void* openData) {
    CommunicationBaseClass* transport = Transport();
    return transport && transport->OpenChannel(this, openData);
}

bool ChannelClass::GetInfo(void* info) {
    CommunicationBaseClass* transport = Transport();
    return transport && transport->GetChannelInfo(this, info);
}

bool ChannelClass::Close() {
    CommunicationBaseClass* transport = Transport();
    return transport && transport->CloseChannel(this);
}

int32_t ChannelClass::Flush() {
    // Only message mode drops received data here; bytes in the ring buffer stay readable.
    if (IsMessageMode()) DropQueuedData();
    CommunicationBaseClass* transport = Transport();
    return transport ? transport->Flush() : 0;
}

int32_t ChannelClass::EnableRead() {
    CommunicationBaseClass* transport = Transport();
    return transport ? transport->EnableRead() : 0;
}

int32_t ChannelClass::EndOfTransfer(uint32_t value) {
    CommunicationBaseClass* transport = Transport();
    return transport ? transport->EndOfTransfer(value) : 0;
}

uint32_t ChannelClass::GetMaxPacketSize() {
    CommunicationBaseClass* transport = Transport();
    return transport ? transport->GetMaxPacketSize() : 0;
}

void ChannelClass::PostOpened() { PostEvent(CH_OPENED, 0); }

void ChannelClass::PostClosed() { PostEvent(CH_CLOSED, 0); }

void ChannelClass::PostEOT() { PostEvent(CH_EOT, 0); }

uint32_t ChannelClass::BytesAvailable() {
    // Message mode reports 0 even while packets are queued.
    Cbuffer* bytes = IsMessageMode() ? nullptr : Buffer();
    return bytes ? static_cast<uint32_t>(bytes->Count()) : 0;
}

// In stream mode the count returned may be less than length, and the rest remains with the
// transport: with room for 10, a put of 30 returns 10 and queues one CH_DATA_IND. A full buffer
// returns 0 and queues no event. handle and extra are used in message mode only.
int32_t ChannelClass::PutData(const uint8_t* data, int32_t length, uint32_t handle, uint32_t extra) {
    if (IsMessageMode()) return QueuePieces(data, length, handle, extra);
    CriticalSectionGuardC guard(DataLock());
    Cbuffer* bytes = Buffer();
    const int32_t n = bytes ? bytes->Put(data, length) : 0;
    if (n != 0) PostEvent(CH_DATA_IND, 0);
    return n;
}

void ChannelClass::PostDataConf(uint32_t handle) { PostEvent(CH_DATA_CONF, handle); }

// CH_DATA_IND records of message-mode packets do not pass through here; QueuePieces adds them to
// the queue itself.
void ChannelClass::PostEvent(uint32_t code, uint32_t parameter) { QueueEvent(code, parameter); }
