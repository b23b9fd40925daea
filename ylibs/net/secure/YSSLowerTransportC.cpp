// The secure channel towards the transport: its events and packets, the
// received bytes cut into frames, and frames handed down.

#include "net/secure/YSSLowerTransportC.h"

#include <algorithm>
#include <cstring>

#include "foundation/Trace.h"
#include "net/secure/YSSChannelClass.h"
#include "net/secure/YSSFrameFactory.h"
#include "net/secure/YSSValueFrameC.h"
#include "net/transport/CommunicationBaseClass.h"
#include "net/transport/PacketC.h"

namespace {

// While more than this is buffered and the front frame is whole, lower data waits.
constexpr unsigned kIncomingLimit = 20000;
// With at least this much left after a frame, the next one is tried at once.
constexpr unsigned kMoreDataThreshold = 7;

}  // namespace

YSSLowerTransportC::YSSLowerTransportC(YSSChannelClass& channel, uintptr_t moreDataKey, uintptr_t incomingKey,
                                       uintptr_t lowerEventKey)
    : channel_(channel), moreData_(moreDataKey), incoming_(incomingKey, 8192, 1, 128), lowerEvents_(lowerEventKey) {}

void YSSLowerTransportC::ResetFraming() {
    onlyFrames_ = 1;
    frameNeedsMore_ = false;
}

void YSSLowerTransportC::ResizeReceiveBuffer(uint32_t size) { receiveBuffer_.Assign(nullptr, size); }

// A buffer too small for the new size is made again; one large enough is kept.
void YSSLowerTransportC::FitReceiveBuffer(uint32_t size) {
    if (size > receiveBuffer_.Length()) receiveBuffer_.Assign(nullptr, 0);
    if (receiveBuffer_.Length() == 0) receiveBuffer_.Assign(nullptr, size);
}

// Pieces of at most 4096 bytes, the handle on the last, one CH_DATA_IND each.
// A full packet queue takes nothing: the transport offers the bytes again
// after the next confirmation.
int32_t YSSLowerTransportC::PutData(const uint8_t* data, int32_t length, uint32_t handle, uint32_t extra) {
    PacketQueueC* packets = channel_.Packets();
    if (data == nullptr || length <= 0 || packets == nullptr || packets->Count() >= channel_.MaxPackets()) return 0;
    for (int32_t offset = 0; offset < length; offset += static_cast<int32_t>(PacketC::kMaxPayload)) {
        const int32_t piece = std::min<int32_t>(length - offset, PacketC::kMaxPayload);
        const bool last = offset + piece == length;
        if (!packets->Put(PacketC(data + offset, static_cast<uint32_t>(piece), last ? handle : 0, 0, extra)))
            DebugPrintLevelMask(1, TRACE_MASK_YSS, "YSS: packet of %d bytes lost\n", piece);
        PostEvent(CH_DATA_IND, 0);
    }
    return length;
}

bool YSSLowerTransportC::ReceivesAtOnce() {
    PacketQueueC* packets = channel_.Packets();
    return !onlyFrames_ && packets != nullptr && packets->Count() == 0 && lowerEvents_.Count() == 0 &&
           incoming_.Count() == 0;
}

void YSSLowerTransportC::ReceiveAtOnce(const uint8_t* data, int32_t length, uint32_t handle) {
    for (int32_t offset = 0; offset < length; offset += static_cast<int32_t>(PacketC::kMaxPayload)) {
        const int32_t piece = std::min<int32_t>(length - offset, PacketC::kMaxPayload);
        channel_.data_.PassThrough(data + offset, static_cast<uint32_t>(piece));
    }
    CommunicationBaseClass* transport = channel_.Transport();
    if (handle != 0 && transport != nullptr) transport->ReceiveResponse(handle);
}

void YSSLowerTransportC::PostEvent(uint32_t code, uint32_t parameter) {
    lowerEvents_.Put(LowerEventC{code, parameter});
}

int32_t YSSLowerTransportC::Send(const uint8_t* data, uint32_t length, uint32_t handle, uint32_t extra, uint8_t* busy) {
    CommunicationBaseClass* transport = channel_.Transport();
    if (transport == nullptr) return 0;
    return transport->Send(data, length, handle, extra, &channel_, busy);
}

bool YSSLowerTransportC::Receive(uint8_t* buffer, uint32_t* length, uint32_t* handle) {
    PacketQueueC* packets = channel_.Packets();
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

bool YSSLowerTransportC::Confirm(uint32_t handle) {
    if (handle == 0 || !lowerResponses_.TakeExpected(handle, "Private_ReceiveResponse")) return false;
    CommunicationBaseClass* transport = channel_.Transport();
    if (transport == nullptr) {
        DebugPrintLevelMask(1, TRACE_MASK_DEFAULT,
                            "-- Channel error: channel_.Transport NULL in Private_ReceiveResponse\n");
        return false;
    }
    return transport->ReceiveResponse(handle) != 0;
}

// Dropped packets are still confirmed, so the transport goes on delivering.
void YSSLowerTransportC::DropPackets() {
    PacketQueueC* packets = channel_.Packets();
    CommunicationBaseClass* transport = channel_.Transport();
    PacketC packet;
    while (packets != nullptr && packets->Get(&packet)) {
        if (packet.Handle() != 0 && transport != nullptr) transport->ReceiveResponse(packet.Handle());
    }
}

// A fresh frame, keyed and checksummed, handed to the transport; a non-zero
// handle asks the transport to confirm it.
bool YSSLowerTransportC::SendFrame(YSSFrameC& frame, uint32_t handle) {
    frame.SetKey(channel_.local_.Key);
    frame.ComputeCRC();
    const uint16_t length = frame.EncodedLength();
    const unsigned char* bytes = length > 0 ? frame.Message() : nullptr;
    return bytes != nullptr && Send(bytes, length, handle, 0, nullptr) != 0;
}

bool YSSLowerTransportC::SendValueFrame(uint8_t code, uint32_t value, uint32_t handle) {
    std::unique_ptr<YSSFrameC> frame = CreateYSSFrame(code);
    if (!frame) return false;
    static_cast<YSSValueFrameC&>(*frame).Value().Set(value);
    return SendFrame(*frame, handle);
}

void YSSLowerTransportC::SwitchToRawStream() {
    onlyFrames_ = 0;
    DebugPrintLevelMask(2, TRACE_MASK_YSS, "Action_LL_CreateSKey_SetHLEvent_OK .. OnlyFrames = FALSE\n");
    const unsigned count = incoming_.Count();
    if (count == 0) return;
    // Held as they came; the opening deciphers them with the data that follows.
    BinaryBufferC bytes(nullptr, count);
    const unsigned taken = incoming_.Read(bytes.Data(), count);
    const uint32_t piece = channel_.local_.MaxDataSize > 0 ? channel_.local_.MaxDataSize : 1;
    for (uint32_t offset = 0; offset < taken; offset += piece)
        channel_.data_.HoldPiece(bytes.Data() + offset, std::min(piece, taken - offset));
    DropIncoming();
    DebugPrintLevelMask(2, TRACE_MASK_YSS, "Action_LL_CreateSKey_SetHLEvent_OK .. IncomingDataBuffer->Count() > O !\n");
}

void YSSLowerTransportC::ChannelAction() {
    DebugPrintLevelMask(4, TRACE_MASK_YSS, "(%p)ChannelAction(void)\n", static_cast<void*>(&channel_));
    LowerEventC event;
    if (!lowerEvents_.Peek(event)) return;
    switch (event.code) {
    case CH_DATA_IND: Private_Receive(); break;
    case CH_DATA_CONF:
        lowerEvents_.DropOldest();
        channel_.DataConfReceived(event.parameter);
        break;
    case CH_CLOSED:
        if (TakeFrameBeforeClose()) break;  // the close stays queued behind the bytes
        lowerEvents_.DropOldest();
        channel_.LowerClosed();
        break;
    default: lowerEvents_.DropOldest(); break;
    }
}

void YSSLowerTransportC::Private_Receive() {
    // A whole frame at the front is handled first; an incomplete one may need more.
    if (onlyFrames_ && incoming_.Count() > kIncomingLimit && !frameNeedsMore_) return;
    lowerEvents_.DropOldest();
    DebugPrintLevelMask(4, TRACE_MASK_YSS, "(%p)CH_DATA_IND\n", static_cast<void*>(&channel_));
    if (receiveBuffer_.Length() == 0 && !receiveBuffer_.Assign(nullptr, channel_.local_.ReceiveBufferSize)) return;
    uint32_t length = receiveBuffer_.Length();
    uint32_t handle = 0;
    if (!Receive(receiveBuffer_.Data(), &length, &handle)) {
        DebugPrintLevelMask(1, TRACE_MASK_YSS, "Private_Receive() - fail\n");
        return;
    }
    if (onlyFrames_) {
        if (handle != 0) Confirm(handle);
        incoming_.Write(receiveBuffer_.Data(), length, 0);
        // A partial frame at the front left the event cleared: new bytes set it again.
        incoming_.EventClass::Post();
        DebugPrintLevelMask(4, TRACE_MASK_YSS, "( %p )##### IncomingDataBuffer : size %u\n",
                            static_cast<void*>(&channel_), incoming_.Count());
        return;
    }
    if (incoming_.Count() > 0)
        DebugPrintLevelMask(4, TRACE_MASK_YSS, "IncomingDataBuffer->Count() > 0 && OnlyFrames == FALSE !!!\n");
    channel_.data_.PassThrough(receiveBuffer_.Data(), length);
    if (handle != 0) Confirm(handle);
}

void YSSLowerTransportC::IncomingDataAction() {
    DebugPrintLevelMask(4, TRACE_MASK_YSS, "( %p )IncomingDataAction()\n", static_cast<void*>(&channel_));
    if (GetNextFrame() == 0) incoming_.EventClass::Clear();
    else if (incoming_.Count() >= kMoreDataThreshold) moreData_.Post();
}

void YSSLowerTransportC::MoreDataAction() {
    DebugPrintLevelMask(4, TRACE_MASK_YSS, "(%p)MoreDataAction()\n", static_cast<void*>(&channel_));
    if (GetNextFrame() == 1 && incoming_.Count() >= kMoreDataThreshold) moreData_.Post();
    else moreData_.Clear();
}

uint32_t YSSLowerTransportC::GetNextFrame() {
    DebugPrintLevelMask(4, TRACE_MASK_YSS, "(%p)YSSChannelClass::GetNextFrame(void)\n", static_cast<void*>(&channel_));
    if (!onlyFrames_) return TakeBufferedStream();
    int code = -1;
    incoming_.WithBytes([&code](const unsigned char* data, unsigned count) {
        if (count > 0) code = data[0];
        return 0;
    });
    if (code < 0) {
        frameNeedsMore_ = false;
        return 0;
    }
    if (code >= YFC_COUNT) {
        DebugPrintLevelMask(4, TRACE_MASK_YSS, "YSSE_COMMUNICATION_ERROR\n");
        channel_.SetLastError(
            YSSE_COMMUNICATION_ERROR,
            StringC::Format("a received frame has the unknown code %d: the peer does not speak this protocol", code));
        channel_.SetInternalEvent(EVENT_ERROR);
        DropIncoming();
        return 0;
    }
    return HandleFrame(static_cast<uint8_t>(code));
}

// Pass-through mode: whatever is buffered goes to the user.
uint32_t YSSLowerTransportC::TakeBufferedStream() {
    const unsigned count = incoming_.Count();
    if (count == 0) return 0;
    BinaryBufferC bytes(nullptr, count);
    const unsigned taken = incoming_.Read(bytes.Data(), count);
    DebugPrintLevelMask(4, TRACE_MASK_YSS, "GetNextFrame OnlyFrames == FALSE !\n");
    channel_.data_.PassThrough(bytes.Data(), taken);
    incoming_.EventClass::Clear();
    moreData_.Clear();
    return 1;
}

void YSSLowerTransportC::DropIncoming() {
    incoming_.Clear();
    moreData_.Clear();
    frameNeedsMore_ = false;
}

uint32_t YSSLowerTransportC::HandleFrame(uint8_t code) {
    DebugPrintLevelMask(4, TRACE_MASK_YSS, "( %p )%s\n", static_cast<void*>(&channel_), YSSFrameName(code));
    std::unique_ptr<YSSFrameC> frame = CreateYSSFrame(code);
    if (!frame) return 0;
    const int status = frame->DecodeFrom(incoming_);
    if (status > 0) {
        frameNeedsMore_ = true;  // the bytes stay for the next attempt
        return 0;
    }
    frameNeedsMore_ = false;
    if (status < 0) {
        // Undecodable, e.g. longer than a frame may be: the stream is lost.
        channel_.SetLastError(YSSE_COMMUNICATION_ERROR,
                              StringC("a received ") + YSSFrameName(code) + " cannot be decoded");
        channel_.SetInternalEvent(EVENT_ERROR);
        DropIncoming();
        return 0;
    }
    frame->SetKey(channel_.local_.Key);
    if (!frame->CheckCRC()) {
        if (code == YFC_DATAPACKET) DebugPrintLevelMask(4, TRACE_MASK_YSS, "YSSE_INVALID_CRC\n");
        channel_.RaiseBadCRC(code);
        DropIncoming();
        return 0;
    }
    incoming_.Discard(frame->EncodedLength());
    if (code == YFC_DISCONNECTREQ) {
        channel_.HandleDisconnectReq(*frame);
        return 1;
    }
    if (!channel_.FrameExpected(code)) {
        DebugPrintLevelMask(2, TRACE_MASK_YSS, "YSS: %s dropped in %s\n", YSSFrameName(code),
                            YSSHLStateName(channel_.hlState_));
        return 1;
    }
    channel_.ApplyFrame(*frame);
    return 1;
}

// Bytes that arrived before the close act first: one frame per wake-up, true
// while one was taken. A frame still incomplete never completes.
bool YSSLowerTransportC::TakeFrameBeforeClose() {
    const unsigned before = incoming_.Count();
    if (before == 0) return false;
    GetNextFrame();
    return incoming_.Count() != before;
}
