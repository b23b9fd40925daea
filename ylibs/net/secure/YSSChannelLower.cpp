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
    lower_.DropPackets();
    CommunicationBaseClass* transport = Transport();
    return transport != nullptr ? transport->Flush() : 0;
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

// In the data phase, bytes that find nothing queued before them are handled
// on the transport's thread, as the channel's thread would handle them, when
// that thread is not in a step; else they are queued for it.
int32_t YSSChannelClass::PutData(const uint8_t* data, int32_t length, uint32_t handle, uint32_t extra) {
    if (data != nullptr && length > 0 && channelLock_.TryEnter()) {
        const bool atOnce = hlState_ == STATE_READY_FOR_TRANSPORT && lower_.ReceivesAtOnce() && AutomataIdle();
        if (atOnce) lower_.ReceiveAtOnce(data, length, handle);
        channelLock_.Leave();
        if (atOnce) return length;
    }
    return lower_.PutData(data, length, handle, extra);
}

bool YSSChannelClass::AutomataIdle() {
    return hlEvents_.Count() == 0 && connectingEvents_.Count() == 0 && negotiationEvents_.Count() == 0 &&
           exchangePKeyEvents_.Count() == 0 && createSKeyEvents_.Count() == 0;
}

// A confirmation given during a send step on the caller's thread is handled
// there, as the thread would handle it, when no lower event waits before it.
void YSSChannelClass::PostDataConf(uint32_t handle) {
    if (stepThread_.load() == std::this_thread::get_id() && lower_.LowerEventCount() == 0) {
        DataConfReceived(handle);
        return;
    }
    PostEvent(CH_DATA_CONF, handle);
}

void YSSChannelClass::PostEvent(uint32_t code, uint32_t parameter) { lower_.PostEvent(code, parameter); }

int32_t YSSChannelClass::LowerSend(const uint8_t* data, uint32_t length, uint32_t handle, uint32_t extra,
                                   uint8_t* busy) {
    return lower_.Send(data, length, handle, extra, busy);
}

bool YSSChannelClass::LowerReceive(uint8_t* buffer, uint32_t* length, uint32_t* handle) {
    return lower_.Receive(buffer, length, handle);
}

bool YSSChannelClass::LowerConfirm(uint32_t handle) { return lower_.Confirm(handle); }

bool YSSChannelClass::Receive(uint8_t* buffer, uint32_t* length, uint32_t* handle, uint32_t*) {
    return data_.Receive(buffer, length, handle);
}

bool YSSChannelClass::ReceiveResponse(uint32_t handle) { return data_.ReceiveResponse(handle); }
