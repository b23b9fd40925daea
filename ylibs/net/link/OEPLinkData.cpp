// Data transfer: DATA frames within the send window, DATA_CONF frames, and
// the close that waits for a channel's queues to drain.

#include <algorithm>

#include "foundation/Trace.h"
#include "net/link/OEPChannelC.h"
#include "net/link/OEPDataConfFrameC.h"
#include "net/link/OEPDataFrameC.h"
#include "net/link/OEPLinkC.h"
#include "net/transport/ChannelBaseClass.h"

namespace {

// Moves user data over the channels of a link under a window of unconfirmed frames. Outbound, a
// channel id in sendQueue_ leads to a record whose oldest piece becomes a DATA frame; the piece is
// then noted in unconfirmed until a DATA_CONF accounts for it. Inbound, a DATA frame must carry
// the expected sequence before its payload reaches the user's channel, and the user's later
// response leads to a DATA_CONF back. sendingEnabled_ mirrors whether the wait set holds
// sendQueue_. A postponed close depends on these same queues, so the steps that drain them also
// check it.
unsigned Hex(const void* p) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p)); }

}  // namespace

// Peek leaves the id at the head of sendQueue_, so a piece the lower channel refuses keeps its
// turn. The loop ends when the queue is empty or SendFromWriteQueue returns false.
void OEPLinkC::SendRequest() {
    bool sent = true;
    uint32_t id = 0;
    while (sent && sendQueue_.Peek(id)) {
        OEPChannelC* record = FindById(id);
        if (!record || !record->Opened) {
            // The entry must go before the loop continues: sent is still true, and the same id
            // would be peeked again without end.
            sendQueue_.DropOldest();
            DebugPrintLevelMask(1, TRACE_MASK_DEFAULT, "OEP error: send called for unknown channel\n");
            continue;
        }
        sent = SendFromWriteQueue(record, true);
    }
}

// Sends the oldest piece of the record's write queue as one DATA frame.
bool OEPLinkC::SendFromWriteQueue(OEPChannelC* record, bool fromSendRequest) {
    bool sent = false;
    {
        // The lock is held until the piece is taken off, because packet points at the queue's own
        // oldest entry while the frame is built, sent and recorded.
        CriticalSectionGuardC queued(record->writeQueue.Lock());
        const PacketC* packet = record->writeQueue.Oldest();
        if (!packet) {
            // An entry can outlive its piece: when DataConfirmation sends a piece while another
            // channel heads sendQueue_, the entry stays behind. It is dropped here once its turn
            // comes.
            if (fromSendRequest && !sendQueue_.DropOldest()) DebugPrint("OEP error: WriteQueue::Get failed 2\n");
            return false;
        }
        OEPDataFrameC frame(static_cast<uint8_t>(record->SentFrameSeqNo.value), record->RChannel, record->LChannel,
                            packet->Data(), packet->Length());
        StartLinkTimers();
        uint32_t sendHandle = 0;
        if (!SendFrame(frame, &sendHandle)) {
            WriteQueueOff();  // the piece stays queued until the lower channel has room
        } else {
            if (DebugStreamC(3, TRACE_MASK_OEP).IsEnabled())
                DebugHexDump(frame.Message(), std::min<int>(frame.Size(), OEPFrameTakerC::kDumpBytes),
                             TempFormat("--DFS %ld (%d,%d/%d:%d):%d(U:%d,%d) ", static_cast<long>(Hex(this)),
                                        record->port, record->RChannel, record->LChannel, frame.Size(),
                                        record->SentFrameSeqNo.value, packet->Handle(), sendHandle),
                             16, 3, TRACE_MASK_OEP);
            // The handles are copied out of packet before TakeOldest removes it, and the sequence
            // is recorded before Advance moves on to the next frame's number.
            record->unconfirmed.Put(OEPChannelC::UnconfirmedC{packet->Handle(), sendHandle, record->SentFrameSeqNo.value});
            record->writeQueue.TakeOldest();
            record->SentFrameSeqNo.Advance();
            // SendRequest has just peeked this id, so the head can be dropped outright. After a
            // DATA_CONF the head may belong to another channel, and it is removed only if it is
            // this record's.
            const bool removed = fromSendRequest ? sendQueue_.DropOldest() : sendQueue_.GetIfOldest(record->id);
            if (fromSendRequest && !removed) DebugPrint("OEP error: WriteQueue::Get failed 1\n");
            sent = true;
        }
    }
    // Reached after a refused send too, and outside the lock, so a close whose silence limit has
    // run out goes ahead even while pieces remain.
    PostponedCloseCheck(record, "OEP postponed Close issued in Send\n", 3);
    return sent;
}

// Takes sendQueue_ out of the wait set, so that its waiting entries do not keep waking the link
// while the lower channel has no room. The flag makes repeated calls harmless and keeps Remove and
// Add paired.
void OEPLinkC::WriteQueueOff() {
    if (!sendingEnabled_) return;
    DebugPrintLevelMask(3, TRACE_MASK_OEP, "WQ OFF\n");
    WaitSet().Remove(&sendQueue_);
    sendingEnabled_ = false;
}

void OEPLinkC::WriteQueueOn() {
    if (sendingEnabled_) return;
    DebugPrintLevelMask(3, TRACE_MASK_OEP, "WQ ON\n");
    WaitSet().Add(&sendQueue_);
    sendingEnabled_ = true;
}

void OEPLinkC::IgnoreSend() {
    if (sendQueue_.DropOldest()) DebugPrintLevelMask(4, TRACE_MASK_OEP, "OEP: ignored data to send\n");
}

// A frame that cannot be decoded or has no open channel is only logged and dropped. A bad length
// or sequence on an open channel is a protocol error of the link.
void OEPLinkC::ReceiveData() {
    OEPDataFrameC frame;
    if (!frame.Decode(frame_, frameLength_)) {
        DebugPrintLevelMask(0, TRACE_MASK_DEFAULT, "Failed to decode data packet\n");
        return;
    }
    OEPChannelC* record = FindOpened(frame.DstChannel(), frame.SrcChannel());
    if (!record) {
        DebugPrintLevelMask(0, TRACE_MASK_DEFAULT, "Error: undeliverable packet R:%d, L:%d\n", frame.DstChannel(),
                            frame.SrcChannel());
        DebugHexDump(frame_, std::min(frameLength_, OEPFrameTakerC::kDumpBytes),
                     TempFormat("--DFR UNDELIVERABLE! %ld:", static_cast<long>(Hex(this))), 16, 3, TRACE_MASK_OEP);
        return;
    }
    DebugPrintLevelMask(3, TRACE_MASK_OEP, "OEP RCV: %X %d,P:%d\n", Hex(this), receiveHandle_, lowerHandle_);
    const unsigned char* payload = nullptr;
    unsigned length = 0;
    frame.GetData(&payload, &length);
    // An empty DATA frame is refused as well as an oversized one; with max data 1000, lengths 1 to
    // 1000 pass.
    if (length == 0 || length > options_.maxData) {
        ReportError(StringC::Format("OEP DATA of %u bytes on channel %d/%d, max data %d\n", length, record->LChannel,
                                    record->RChannel, options_.maxData));
        PostInternalEvent(OEP_PROTOCOL_ERROR_E);
    } else {
        if (DebugStreamC(3, TRACE_MASK_OEP).IsEnabled())
            DebugHexDump(frame_, std::min(frameLength_, OEPFrameTakerC::kDumpBytes),
                         TempFormat("--DFR %ld %ld (%d,%d/%d:%d):%d/%d ", static_cast<long>(Hex(this)),
                                    static_cast<long>(Hex(record)), record->port, record->LChannel, record->RChannel,
                                    length, frame.Sequence(), record->ReceivedFrameSeqNo.value),
                         16, 3, TRACE_MASK_OEP);
        if (frame.Sequence() == record->ReceivedFrameSeqNo.value) {
            DeliverData(record, payload, length);
        } else {
            const StringC report = SequenceReport(record, frame.Sequence());
            DebugPrint("%s", report.CStr());
            ReportError(report);
            PostInternalEvent(OEP_PROTOCOL_ERROR_E);
        }
    }
    // Zero is skipped when the counter wraps, so a received piece never gets handle 0. The handle
    // is used up even if the piece was rejected above.
    if (++receiveHandle_ == 0) receiveHandle_ = 1;
}

// Hands an in-sequence piece to the user's channel. A piece beyond the window,
// or one the channel cannot take, is a protocol error: nothing is lost unseen.
bool OEPLinkC::DeliverData(OEPChannelC* record, const unsigned char* payload, unsigned length) {
    // With a window of 8 and 8 pieces still unanswered, the ninth is refused here, before the
    // expected sequence moves.
    if (record->received.Count() >= static_cast<int>(options_.packetWindow)) {
        ReportError(StringC::Format("OEP DATA beyond the window on channel %d/%d: %d unconfirmed\n", record->LChannel,
                                    record->RChannel, record->received.Count()));
        PostInternalEvent(OEP_PROTOCOL_ERROR_E);
        return false;
    }
    record->ReceivedFrameSeqNo.Advance();
    // The entry goes in before PutData so that it is already there if the user responds while
    // PutData runs. Its sequence is read after the advance: it is the number of the next frame
    // expected, which is what a DATA_CONF carries.
    record->received.Put(OEPChannelC::ReceivedC{receiveHandle_, lowerHandle_, record->ReceivedFrameSeqNo.value});
    const int32_t taken = record->channel->PutData(payload, static_cast<int32_t>(length), receiveHandle_, 0);
    if (taken < static_cast<int32_t>(length)) {
        DebugPrint(">>>> OEP CHANNEL DATA LOST!!! \n");
        ReportError(StringC::Format("OEP channel %d/%d took %d of %u bytes\n", record->LChannel, record->RChannel,
                                    taken, length));
        PostInternalEvent(OEP_PROTOCOL_ERROR_E);
        return false;
    }
    StartLinkTimers();
    return true;
}

// Must run before the expected number advances, since the text prints ReceivedFrameSeqNo as the
// value the frame was compared with.
StringC OEPLinkC::SequenceReport(const OEPChannelC* record, uint8_t sequence) const {
    StringC text = StringC("Unexpected seq. no. received: $1, expected: $2.\n")
                       .Arg(sequence)
                       .Arg(static_cast<int>(record->ReceivedFrameSeqNo.value));
    text += "Channel info:\n";
    const struct {
        const char* name;
        uint32_t value;
    } fields[] = {
        {"Port: $1\n", record->port},
        {"L Channel: $1\n", record->LChannel},
        {"R Channel: $1\n", record->RChannel},
        {"Open type: $1\n", record->mode},
        {"Opened: $1\n", record->Opened},
        {"OpenRequested: $1\n", record->OpenRequested},
        {"CloseWaiting: $1\n", record->CloseWaiting},
        {"QueuedFrameSeqNo: $1\n", record->QueuedFrameSeqNo.value},
        {"SentFrameSeqNo: $1\n", record->SentFrameSeqNo.value},
        {"ConfirmedSeqNo: $1\n", record->ConfirmedSeqNo.value},
        {"ReceivedFrameSeqNo: $1\n", record->ReceivedFrameSeqNo.value},
        {"SendDataConf: $1\n", record->SendDataConf},
        {"NextExpected: $1\n", record->NextExpected.value},
        {"SendQueue count: $1\n", static_cast<uint32_t>(record->writeQueue.Count())},
    };
    for (const auto& field : fields) text += StringC(field.name).Arg(static_cast<int>(field.value));
    text += "History: '" + record->History + "'\n";
    text += StringC("ReceivedHandles top: '$1'\n").Arg(record->received.HighWater());
    return text;
}

// The users' responses become DATA_CONF frames: one per run of responses of a channel.
void OEPLinkC::HandleReceiveResponse() {
    OEPChannelC* current = nullptr;
    uint32_t pending = 0;
    uint32_t lastSequence = 0;
    ResponseC item{};
    while (responseQueue_.Get(item)) {
        ++responsesGot_;
        // Responses for channels A, A, B give two frames: A's is sent when B's response turns up,
        // with the sequence of A's second piece, and B's after the loop.
        if (current && current->id != item.id && pending > 0) {
            SendDataConfFrame(current, lastSequence);
            pending = 0;
        }
        OEPChannelC* record = FindById(item.id);
        if (!record) {
            DebugPrintLevelMask(1, TRACE_MASK_DEFAULT, "OEP error: channel not found for receive response\n");
            continue;
        }
        current = record;
        OEPChannelC::ReceivedC entry{};
        // The oldest received piece is taken whatever handle the response carries, so pieces are
        // confirmed in the order they arrived.
        if (!record->received.Get(&entry)) continue;
        record->lastConfirmedHandle = entry.handle;
        lastSequence = entry.sequence;
        ++pending;
    }
    if (!current) return;
    if (pending > 0) SendDataConfFrame(current, lastSequence);
    PostponedCloseCheck(current, "OEP postponed Close issued in HandleReceiveResponse\n", 2);
}

bool OEPLinkC::SendDataConfFrame(OEPChannelC* record, uint32_t sequence) {
    // A closed channel's pair may belong to a new channel already: no DATA_CONF for it.
    if (!record->Opened) return true;
    OEPDataConfFrameC frame(static_cast<uint8_t>(sequence), record->RChannel, record->LChannel);
    DebugPrintLevelMask(3, TRACE_MASK_OEP, "--DCS(%d):%d\n", record->LChannel, sequence);
    if (SendFrame(frame)) return true;
    ReportError("Send DATA_CONF error\n");
    PostInternalEvent(OEP_PROTOCOL_ERROR_E);
    return false;
}

void OEPLinkC::IgnoreReceiveResponse() {
    DebugPrintLevelMask(1, TRACE_MASK_DEFAULT, "Error: receive response ignored\n");
    if (responseQueue_.DropOldest()) ++responsesGot_;
}

// Confirms frames first, then checks the close, then uses the room gained to send one more piece
// of the same channel.
void OEPLinkC::DataConfirmation() {
    OEPDataConfFrameC frame;
    if (!frame.Decode(frame_, frameLength_) || frame.Sequence() >= options_.packetWindow) {
        ReportError("Decode failed for DATA_CONF\n");
        PostInternalEvent(OEP_PROTOCOL_ERROR_E);
        return;
    }
    OEPChannelC* record = FindOpened(frame.DstChannel(), frame.SrcChannel());
    if (!record) {
        ReportError(StringC("DATA_CONF for unknown channel L:$1,R:$2 H=$3")
                        .Arg(frame.SrcChannel())
                        .Arg(frame.DstChannel())
                        .Arg(frame.Sequence()));
        return;
    }
    ConfirmFrames(record, frame.Sequence());
    PostponedCloseCheck(record, "OEP postponed Close after data conf.\n", 3);
    // Sending is switched on before the attempt, so that a refusal inside SendFromWriteQueue can
    // switch it off again.
    WriteQueueOn();
    SendFromWriteQueue(record, false);
}

// A DATA_CONF with sequence s confirms (s - NextExpected) mod W frames, W when
// s equals NextExpected; a message is confirmed to its user with its last piece.
void OEPLinkC::ConfirmFrames(OEPChannelC* record, uint32_t sequence) {
    const uint32_t window = options_.packetWindow;
    const uint32_t next = record->NextExpected.value;
    // With a window of 8 and NextExpected 6, sequence 1 gives (8 - 6 + 1) % 8 = 3 frames: 6, 7 and
    // 0. Adding the window first keeps the unsigned subtraction from going below zero.
    const uint32_t count = sequence == next ? window : (window - next + sequence) % window;
    for (uint32_t i = 0; i < count; ++i) {
        OEPChannelC::UnconfirmedC entry{};
        // Fewer frames may be outstanding than the count says, above all when an equal sequence
        // gives the full window; the loop then ends with the queue.
        if (!record->unconfirmed.Get(&entry)) break;
        if (entry.userHandle != 0 && record->Opened) record->channel->PostDataConf(entry.userHandle);
    }
    if (count > 0 && record->CloseWaiting) record->NoteCloseProgress();
    DebugPrintLevelMask(3, TRACE_MASK_OEP, "--DCR(%d):%d/%d c:%d,un: %d\n", record->LChannel, sequence,
                        record->ConfirmedSeqNo.value, count, static_cast<int>(record->Pending()));
    record->ConfirmedSeqNo.Advance();
    record->NextExpected.value = sequence;
}

// A postponed close goes ahead once the record's queues are drained, or
// when the peer has been silent too long (see kCloseSilenceMs).
void OEPLinkC::PostponedCloseCheck(OEPChannelC* record, const char* text, int level) {
    if (!record->CloseWaiting) return;
    // A queued response counts as busy because its DATA_CONF would be skipped once the channel is
    // no longer open.
    const bool busy = record->Pending() > 0 || HasQueuedResponse(record);
    if (busy && record->MsUntilCloseDue(kCloseSilenceMs, kCloseWaitLimitMs) > 0) return;
    // Cleared as the id is queued, so the checks that follow return at once and do not queue the
    // same close again.
    record->CloseWaiting = 0;
    closeQueue_.Put(record->id);
    DebugPrintLevelMask(level, TRACE_MASK_OEP, "%s", text);
}

// Without this timer a postponed close would wait for the next event of the link.
void OEPLinkC::CloseTimerExpired() {
    closeTimer_.Stop();
    for (OEPChannelC* record : records_) {
        if (record->Opened) PostponedCloseCheck(record, "OEP postponed Close issued on time-out\n", 2);
    }
    ArmCloseTimer();
}

// One timer serves all records, so it is set to the earliest due time among the open ones with a
// close waiting, and stopped if there are none.
void OEPLinkC::ArmCloseTimer() {
    int64_t next = -1;
    for (const OEPChannelC* record : records_) {
        if (!record->CloseWaiting || !record->Opened) continue;
        // Raised to at least 1 so that an overdue close still gets a timer run and -1 can only
        // mean that none was found: due times of 400 and -20 start the timer with 1.
        const int64_t due = std::max<int64_t>(record->MsUntilCloseDue(kCloseSilenceMs, kCloseWaitLimitMs), 1);
        if (next < 0 || due < next) next = due;
    }
    if (next < 0) {
        closeTimer_.Stop();
    } else {
        closeTimer_.Start(static_cast<int>(next));
    }
}
