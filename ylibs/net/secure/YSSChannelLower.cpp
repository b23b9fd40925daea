#include <algorithm>
#include <cstring>

#include "foundation/Trace.h"
#include "net/secure/YSSChannelClass.h"
#include "net/transport/CommunicationBaseClass.h"
#include "net/transport/PacketC.h"

// The transport calls this under its own lock, so it takes none of the channel's.
void YSSChannelClass::SetTransport(CommunicationBaseClass* transport) { StoreTransport(transport); }

bool YSSChannelClass::GetInfo(void* info) {
    CommunicationBaseClass* transport = Transport();
    return transport != nullptr && transport->GetChannelInfo(this, info);
}

bool YSSChannelClass::Close() {
    CriticalSectionGuardC guard(channelLock_);
    CommunicationBaseClass* transport = Transport();
    return transport != nullptr && transport->CloseChannel(this);
}

int32_t YSSChannelClass::Flush() {
    CriticalSectionGuardC guard(channelLock_);
    DropLowerPackets();
    CommunicationBaseClass* transport = Transport();
    return transport != nullptr ? transport->Flush() : 0;
}

// Dropped packets are still confirmed, so the transport goes on delivering.
void YSSChannelClass::DropLowerPackets() {
    PacketQueueC* packets = Packets();
    CommunicationBaseClass* transport = Transport();
    PacketC packet;
    while (packets != nullptr && packets->Get(&packet)) {
        if (packet.Handle() != 0 && transport != nullptr) transport->ReceiveResponse(packet.Handle());
    }
}

int32_t YSSChannelClass::EnableRead() {
    CriticalSectionGuardC guard(channelLock_);
    CommunicationBaseClass* transport = Transport();
    return transport != nullptr ? transport->EnableRead() : 0;
}

int32_t YSSChannelClass::EndOfTransfer(uint32_t value) {
    CriticalSectionGuardC guard(channelLock_);
    CommunicationBaseClass* transport = Transport();
    return transport != nullptr ? transport->EndOfTransfer(value) : 0;
}

void YSSChannelClass::PostOpened() { PostEvent(CH_OPENED, 0); }

void YSSChannelClass::PostClosed() { PostEvent(CH_CLOSED, 0); }

void YSSChannelClass::PostEOT() { SignalEvent_Export(CH_EOT, 0); }

uint32_t YSSChannelClass::BytesAvailable() { return 0; }

// Pieces of at most 4096 bytes, the handle on the last, one CH_DATA_IND each.
// A full packet queue takes nothing: the transport offers the bytes again
// after the next confirmation.
int32_t YSSChannelClass::PutData(const uint8_t* data, int32_t length, uint32_t handle, uint32_t extra) {
    PacketQueueC* packets = Packets();
    if (data == nullptr || length <= 0 || packets == nullptr || packets->Count() >= MaxPackets()) return 0;
    for (int32_t offset = 0; offset < length; offset += static_cast<int32_t>(PacketC::kMaxPayload)) {
        const int32_t piece = std::min<int32_t>(length - offset, PacketC::kMaxPayload);
        const bool last = offset + piece == length;
        if (!packets->Put(PacketC(data + offset, static_cast<uint32_t>(piece), last ? handle : 0, 0, extra)))
            DebugPrintLevelMask(1, TRACE_MASK_YSS, "YSS: packet of %d bytes lost\n", piece);
        PostEvent(CH_DATA_IND, 0);
    }
    return length;
}

void YSSChannelClass::PostDataConf(uint32_t handle) { PostEvent(CH_DATA_CONF, handle); }

void YSSChannelClass::PostEvent(uint32_t code, uint32_t parameter) { lowerEvents_.Put(LowerEventC{code, parameter}); }

int32_t YSSChannelClass::LowerSend(const uint8_t* data, uint32_t length, uint32_t handle, uint32_t extra, uint8_t* busy) {
    CommunicationBaseClass* transport = Transport();
    if (transport == nullptr) return 0;
    return transport->Send(data, length, handle, extra, this, busy);
}

bool YSSChannelClass::LowerReceive(uint8_t* buffer, uint32_t* length, uint32_t* handle) {
    PacketQueueC* packets = Packets();
    PacketC packet;
    if (buffer == nullptr || length == nullptr || packets == nullptr || !packets->Get(&packet)) return false;
    if (packet.Length() > *length) {
        DebugPrintLevelMask(1, TRACE_MASK_DEFAULT, "Packet.Length > DataLength\n");
        return false;
    }
    if (packet.Length() > 0) std::memcpy(buffer, packet.Data(), packet.Length());
    *length = packet.Length();
    if (handle != nullptr) *handle = packet.Handle();
    if (packet.Handle() != 0) lowerResponses_.Put(packet.Handle());
    return true;
}

bool YSSChannelClass::LowerConfirm(uint32_t handle) {
    if (handle == 0) return false;
    const int left = lowerResponses_.Count();
    uint32_t expected = 0;
    if (!lowerResponses_.Get(expected)) {
        DebugPrintLevelMask(1, TRACE_MASK_DEFAULT, "-- Channel error: Private_ReceiveResponse Get failed\n");
        return false;
    }
    if (expected != handle) {
        DebugPrintLevel(0, "-- Channel error: Private_ReceiveResponse for unexpected handle %d. Expected: %d. In queue: %d\n",
                        static_cast<int>(handle), static_cast<int>(expected), left - 1);
        return false;
    }
    CommunicationBaseClass* transport = Transport();
    if (transport == nullptr) {
        DebugPrintLevelMask(1, TRACE_MASK_DEFAULT, "-- Channel error: Transport NULL in Private_ReceiveResponse\n");
        return false;
    }
    return transport->ReceiveResponse(handle) != 0;
}
