// Data transfer: DATA frames within the send window, DATA_CONF frames, and
// the close that waits for a channel's queues to drain.

#include "net/link/OEPLinkDataC.h"

#include <algorithm>

#include "foundation/Trace.h"
#include "net/link/OEPChannelC.h"
#include "net/link/OEPDataConfFrameC.h"
#include "net/link/OEPDataFrameC.h"
#include "net/link/OEPLinkC.h"
#include "net/link/OEPPlainLowerChannelC.h"
#include "net/link/OEPTraceHex.h"
#include "net/transport/ChannelBaseClass.h"
#include "net/transport/PacketC.h"

namespace {

// Carries user messages over the channels of a link, within a window of unconfirmed frames for
// each channel. Send cuts a message into pieces in the record's write queue and puts the channel
// id in sendQueue_ for each; the caller's thread may send them at once, and the link thread takes
// the rest. Sent pieces wait in unconfirmed until a DATA_CONF releases them, and received ones in
// received until the user responds. Options, records, the frame buffer and the timers belong to
// link_, and a postponed close is handed to its close queue when the record has drained or waited
// too long.
constexpr int kPutAttempts = 3;


}  // namespace

// Keeps a reference to the link and reads its options and records on nearly every call, so the
// link must outlive this object. The keys go straight to the two queues and the timer.
OEPLinkDataC::OEPLinkDataC(OEPLinkC& link, uintptr_t sendKey, uintptr_t responseKey, uintptr_t closeTimerKey)
    : link_(link), sendQueue_(sendKey), responseQueue_(responseKey), closeTimer_(closeTimerKey) {}

// ---- user operations

// Cuts the message into pieces of at most max data, all or none within the window.
int32_t OEPLinkDataC::Send(const uint8_t* data, uint32_t length, uint32_t handle, OEPChannelC* record) {
    const uint32_t maxData = link_.options_.maxData;
    // Rounds up without adding to length, which could overflow: 2500 bytes with max data 1000 make
    // 2 + 1 = 3 pieces, and 2000 bytes make 2.
    const int64_t pieces = length / maxData + (length % maxData ? 1 : 0);
    const int64_t window = link_.options_.packetWindow;
    // With a window of 8 and 6 pending, only 2 pieces fit, so a message of 3 gets 0 and nothing is
    // queued; the user can try again later. Only a message that could not fit even an empty window
    // is reported as an error.
    if (window - record->Pending() < pieces) {
        if (pieces > window)
            link_.ReportError("---------- OEP ERROR --------- you try to send packets bigger then window size!!!\n");
        return 0;
    }
    DebugPrintLevelMask(4, TRACE_MASK_OEP, "SH(%d:%d):%X %X,%d\n", record->LChannel, length, Hex(&link_),
                        Hex(record->channel), handle);
    // Asked before the pieces are queued, since afterwards sendQueue_ would no longer look empty.
    const bool direct = CanSendDirectly();
    const int32_t result = QueuePieces(data, length, handle, record);
    if (direct && !sendQueue_.LooksEmpty()) {
        // Tells SendFromWriteQueue that it runs on the caller's thread, where a refused frame must
        // not touch the wait set. It holds only for this one event.
        directSend_ = true;
        link_.RunEvent(OEP_CMD_SEND_E);
        directSend_ = false;
    }
    sendQueue_.Announce();  // what is left goes to the link thread
    return result;
}

// The caller's thread sends when the link thread would send next: nothing
// queued before, the lower channel taking frames, no close waiting to go first.
bool OEPLinkDataC::CanSendDirectly() const {
    return sendingEnabled_ && sendQueue_.LooksEmpty() && link_.channels_.CloseQueue().LooksEmpty();
}

// The pieces, unannounced; 0 when one could not be queued (those before it stay queued).
int32_t OEPLinkDataC::QueuePieces(const uint8_t* data, uint32_t length, uint32_t handle, OEPChannelC* record) {
    const uint32_t maxData = link_.options_.maxData;
    int32_t result = 0;
    // An empty message never enters the loop and returns 0, the same result as a message that was
    // not accepted.
    for (uint32_t offset = 0; offset < length; offset += maxData) {
        const uint32_t size = std::min(maxData, length - offset);
        // Only the last piece carries the user's handle, the others 0. For 2500 bytes, max data
        // 1000 and handle 7, the pieces are 1000, 1000 and 500 bytes with handles 0, 0 and 7, so
        // one confirmation reaches the user for the whole message.
        const PacketC piece(data + offset, size, offset + size == length ? handle : 0, record->id, 0);
        result = 0;
        // A result of 0 means the piece was not queued; Put is then repeated, up to kPutAttempts
        // times in all.
        for (int attempt = 0; attempt < kPutAttempts && !result; ++attempt) result = record->writeQueue.Put(piece);
        if (!result) {
            link_.ReportError("OEP error: WriteQueue::Put failed\n");
            return 0;
        }
        // One entry per piece, added after the piece itself, so that whoever takes the id finds
        // something in the write queue. Unannounced, because Send first tries a direct send and
        // announces afterwards.
        sendQueue_.PutUnannounced(record->id, 1);
    }
    return result;
}

// The handle serves to find the channel: the record whose received queue still holds it. The
// DATA_CONF is not sent here but in HandleReceiveResponse, which takes the queued entry. The
// result is 0 only when no record holds the handle.
int32_t OEPLinkDataC::ReceiveResponse(uint32_t handle) {
    for (OEPChannelC* record : link_.records_) {
        if (!record->received.Contains([handle](const OEPChannelC::ReceivedC& r) { return r.handle == handle; }))
            continue;
        record->lastResponseHandle = handle;
        if (responseQueue_.PutUnannounced(ResponseC{handle, record->id}, 1) == 0) {
            DebugPrintLevelMask(1, TRACE_MASK_DEFAULT, "OEP error: RecvResponseQueue->Put failed\n");
        } else {
            ++responsesPut_;
        }
        return 1;
    }
    DebugPrintLevelMask(1, TRACE_MASK_DEFAULT, "OEP error: ReceiveResponse called with unknown Handle\n");
    return 0;
}

// PostponedCloseCheck uses this to hold back a close while a response of the channel still has to
// become a DATA_CONF.
bool OEPLinkDataC::HasQueuedResponse(const OEPChannelC* record) const {
    const uint32_t id = record->id;
    return responseQueue_.Contains([id](const ResponseC& response) { return response.id == id; });
}

// The two counters differ when responses were queued but neither handled nor ignored, as both ways
// of taking one count it as got.
void OEPLinkDataC::TraceLeftovers() const {
    if (responseQueue_.Count() > 0)
        DebugPrintLevelMask(1, TRACE_MASK_OEP, "OEPLinkC::RecvResponseQueue.Count=%d\n", responseQueue_.Count());
    if (responsesPut_ != responsesGot_)
        DebugPrintLevelMask(1, TRACE_MASK_OEP, "OEPLinkC::RecvRespPut:%d, RecvRespGet=%d\n", responsesPut_.load(),
                            responsesGot_);
}

// ---- actions

void OEPLinkDataC::SendRequest() {
    // Starts true so that the first entry is tried. A false from SendFromWriteQueue ends the loop
    // with the remaining ids still queued in order.
    bool sent = true;
    uint32_t id = 0;
    while (sent && sendQueue_.Peek(id)) {
        OEPChannelC* record = link_.FindById(id);
        if (!record || !record->Opened) {
            // Removing the entry is what lets the loop move on, as Peek would return the same id
            // again.
            sendQueue_.DropOldest();
            DebugPrintLevelMask(1, TRACE_MASK_DEFAULT, "OEP error: send called for unknown channel\n");
            continue;
        }
        sent = SendFromWriteQueue(record, true);
    }
}

// Sends the oldest piece of the record's write queue as one DATA frame.
bool OEPLinkDataC::SendFromWriteQueue(OEPChannelC* record, bool fromSendRequest) {
    bool sent = false;
    {
        // Held from reading the oldest piece until it is taken off: packet refers to the queue's
        // entry, and Send may add pieces from another thread meanwhile.
        CriticalSectionGuardC queued(record->writeQueue.Lock());
        const PacketC* packet = record->writeQueue.Oldest();
        if (!packet) {
            // The piece may have gone out already through DataConfirmation while another channel
            // headed sendQueue_. The entry left over from it is removed here.
            if (fromSendRequest && !sendQueue_.DropOldest()) DebugPrint("OEP error: WriteQueue::Get failed 2\n");
            return false;
        }
        OEPDataFrameC frame(static_cast<uint8_t>(record->SentFrameSeqNo.value), record->RChannel, record->LChannel,
                            packet->Data(), packet->Length());
        link_.timers_.Start();
        uint32_t sendHandle = 0;
        // Read before the attempt. A confirmation that arrives between a refusal and WantRoom
        // would already be included in a later reading, and could not be told from the old state.
        const uint64_t mark = LowerConfirmations();
        if (!link_.SendFrame(frame, &sendHandle)) {
            // The piece stays queued until the lower channel has room; the
            // link thread, which owns its wait set, retries a direct send.
            if (!directSend_) WriteQueueOff(mark);
        } else {
            if (DebugStreamC(3, TRACE_MASK_OEP).IsEnabled())
                DebugHexDump(frame.Message(), std::min<int>(frame.Size(), OEPFrameTakerC::kDumpBytes),
                             TempFormat("--DFS %ld (%d,%d/%d:%d):%d(U:%d,%d) ", static_cast<long>(Hex(&link_)),
                                        record->port, record->RChannel, record->LChannel, frame.Size(),
                                        record->SentFrameSeqNo.value, packet->Handle(), sendHandle),
                             16, 3, TRACE_MASK_OEP);
            // Recorded while packet is still valid and before the sequence advances, so the entry
            // keeps the number this frame was sent with.
            record->unconfirmed.Put(
                OEPChannelC::UnconfirmedC{packet->Handle(), sendHandle, record->SentFrameSeqNo.value});
            record->writeQueue.TakeOldest();
            record->SentFrameSeqNo.Advance();
            // SendRequest peeked this very id, so the head is dropped without asking. A send after
            // a DATA_CONF may find another channel at the head and must leave that entry alone.
            const bool removed = fromSendRequest ? sendQueue_.DropOldest() : sendQueue_.GetIfOldest(record->id);
            if (fromSendRequest && !removed) DebugPrint("OEP error: WriteQueue::Get failed 1\n");
            sent = true;
        }
    }
    // The check runs with the write queue unlocked, whether or not the frame was sent.
    PostponedCloseCheck(record, "OEP postponed Close issued in Send\n", 3);
    return sent;
}

// Without a plain lower channel there is nothing to count and the mark is 0; WriteQueueOff and
// WriteQueueOn then skip their calls to it as well.
uint64_t OEPLinkDataC::LowerConfirmations() const {
    return link_.plainLower_ ? link_.plainLower_->Confirmations() : 0;
}

// While the lower channel has no room, a filled sendQueue_ in the wait set would wake the link
// thread again and again for nothing. The flag guards against removing the queue twice.
void OEPLinkDataC::WriteQueueOff(uint64_t mark) {
    if (!sendingEnabled_) return;
    DebugPrintLevelMask(3, TRACE_MASK_OEP, "WQ OFF\n");
    link_.WaitSet().Remove(&sendQueue_);
    sendingEnabled_ = false;
    // Asked for last, with the flag already cleared, so that a WriteQueueOn that follows does not
    // return early and leave the queue out of the wait set.
    if (link_.plainLower_) link_.plainLower_->WantRoom(mark);
}

void OEPLinkDataC::WriteQueueOn() {
    if (sendingEnabled_) return;
    DebugPrintLevelMask(3, TRACE_MASK_OEP, "WQ ON\n");
    link_.WaitSet().Add(&sendQueue_);
    sendingEnabled_ = true;
    // Ends the request made with WantRoom, now that sendQueue_ is watched again.
    if (link_.plainLower_) link_.plainLower_->RoomTaken();
}

void OEPLinkDataC::IgnoreSend() {
    if (sendQueue_.DropOldest()) DebugPrintLevelMask(4, TRACE_MASK_OEP, "OEP: ignored data to send\n");
}

void OEPLinkDataC::ReceiveData() {
    OEPDataFrameC frame;
    if (!frame.Decode(link_.frame_, link_.frameLength_)) {
        DebugPrintLevelMask(0, TRACE_MASK_DEFAULT, "Failed to decode data packet\n");
        return;
    }
    OEPChannelC* record = link_.FindOpened(frame.DstChannel(), frame.SrcChannel());
    if (!record) {
        DebugPrintLevelMask(0, TRACE_MASK_DEFAULT, "Error: undeliverable packet R:%d, L:%d\n", frame.DstChannel(),
                            frame.SrcChannel());
        DebugHexDump(link_.frame_, std::min(link_.frameLength_, OEPFrameTakerC::kDumpBytes),
                     TempFormat("--DFR UNDELIVERABLE! %ld:", static_cast<long>(Hex(&link_))), 16, 3, TRACE_MASK_OEP);
        return;
    }
    DebugPrintLevelMask(3, TRACE_MASK_OEP, "OEP RCV: %X %d,P:%d\n", Hex(&link_), receiveHandle_, lowerHandle_);
    const unsigned char* payload = nullptr;
    unsigned length = 0;
    frame.GetData(&payload, &length);
    // Checked before the sequence, so a frame of bad length neither reaches the user nor moves the
    // expected number.
    if (length == 0 || length > link_.options_.maxData) {
        link_.ReportError(StringC::Format("OEP DATA of %u bytes on channel %d/%d, max data %d\n", length,
                                          record->LChannel, record->RChannel, link_.options_.maxData));
        link_.PostInternalEvent(OEP_PROTOCOL_ERROR_E);
    } else {
        if (DebugStreamC(3, TRACE_MASK_OEP).IsEnabled())
            DebugHexDump(link_.frame_, std::min(link_.frameLength_, OEPFrameTakerC::kDumpBytes),
                         TempFormat("--DFR %ld %ld (%d,%d/%d:%d):%d/%d ", static_cast<long>(Hex(&link_)),
                                    static_cast<long>(Hex(record)), record->port, record->LChannel, record->RChannel,
                                    length, frame.Sequence(), record->ReceivedFrameSeqNo.value),
                         16, 3, TRACE_MASK_OEP);
        // Only an exact match is delivered; a repeated or skipped frame is not reordered or
        // ignored but raises a protocol error with a full report.
        if (frame.Sequence() == record->ReceivedFrameSeqNo.value) {
            DeliverData(record, payload, length);
        } else {
            const StringC report = SequenceReport(record, frame.Sequence());
            DebugPrint("%s", report.CStr());
            link_.ReportError(report);
            link_.PostInternalEvent(OEP_PROTOCOL_ERROR_E);
        }
    }
    // On overflow the counter goes to 1, not 0. It moves on for rejected pieces too, but not for
    // frames that returned early above.
    if (++receiveHandle_ == 0) receiveHandle_ = 1;
}

// Hands an in-sequence piece to the user's channel. A piece beyond the window,
// or one the channel cannot take, is a protocol error: nothing is lost unseen.
bool OEPLinkDataC::DeliverData(OEPChannelC* record, const unsigned char* payload, unsigned length) {
    // Counts pieces delivered but not yet turned into a DATA_CONF; a peer that keeps to the window
    // cannot have more than packetWindow of them outstanding.
    if (record->received.Count() >= static_cast<int>(link_.options_.packetWindow)) {
        link_.ReportError(StringC::Format("OEP DATA beyond the window on channel %d/%d: %d unconfirmed\n",
                                          record->LChannel, record->RChannel, record->received.Count()));
        link_.PostInternalEvent(OEP_PROTOCOL_ERROR_E);
        return false;
    }
    record->ReceivedFrameSeqNo.Advance();
    // Must precede PutData: ReceiveResponse looks the handle up in this queue and would reject a
    // response given before the entry exists. The sequence stored is the one after the advance,
    // the next frame expected.
    record->received.Put(OEPChannelC::ReceivedC{receiveHandle_, lowerHandle_, record->ReceivedFrameSeqNo.value});
    const int32_t taken = record->channel->PutData(payload, static_cast<int32_t>(length), receiveHandle_, 0);
    if (taken < static_cast<int32_t>(length)) {
        DebugPrint(">>>> OEP CHANNEL DATA LOST!!! \n");
        link_.ReportError(StringC::Format("OEP channel %d/%d took %d of %u bytes\n", record->LChannel, record->RChannel,
                                    taken, length));
        link_.PostInternalEvent(OEP_PROTOCOL_ERROR_E);
        return false;
    }
    link_.timers_.Start();
    return true;
}

// Changes nothing in the record. ReceiveData calls it on a mismatch, while ReceivedFrameSeqNo is
// still the number that was expected.
StringC OEPLinkDataC::SequenceReport(const OEPChannelC* record, uint8_t sequence) const {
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
void OEPLinkDataC::HandleReceiveResponse() {
    OEPChannelC* current = nullptr;
    uint32_t pending = 0;
    uint32_t lastSequence = 0;
    ResponseC item{};
    while (responseQueue_.Get(item)) {
        ++responsesGot_;
        // A change of channel closes the run, since one frame can confirm pieces of a single
        // channel only. Three responses in a row for one channel give one frame with the third
        // piece's sequence.
        if (current && current->id != item.id && pending > 0) {
            SendDataConfFrame(current, lastSequence);
            pending = 0;
        }
        OEPChannelC* record = link_.FindById(item.id);
        if (!record) {
            DebugPrintLevelMask(1, TRACE_MASK_DEFAULT, "OEP error: channel not found for receive response\n");
            continue;
        }
        current = record;
        OEPChannelC::ReceivedC entry{};
        // A response without a received piece left adds nothing to the run, so no DATA_CONF is
        // sent on its account.
        if (!record->received.Get(&entry)) continue;
        record->lastConfirmedHandle = entry.handle;
        lastSequence = entry.sequence;
        ++pending;
    }
    if (!current) return;
    if (pending > 0) SendDataConfFrame(current, lastSequence);
    PostponedCloseCheck(current, "OEP postponed Close issued in HandleReceiveResponse\n", 2);
}

// The sequence is the number of the next frame expected, as DeliverData stored it, so the peer
// counts the frames below it as confirmed. A failed send is a protocol error here and is not
// retried.
bool OEPLinkDataC::SendDataConfFrame(OEPChannelC* record, uint32_t sequence) {
    // A closed channel's pair may belong to a new channel already: no DATA_CONF for it.
    if (!record->Opened) return true;
    OEPDataConfFrameC frame(static_cast<uint8_t>(sequence), record->RChannel, record->LChannel);
    DebugPrintLevelMask(3, TRACE_MASK_OEP, "--DCS(%d):%d\n", record->LChannel, sequence);
    if (link_.SendFrame(frame)) return true;
    link_.ReportError("Send DATA_CONF error\n");
    link_.PostInternalEvent(OEP_PROTOCOL_ERROR_E);
    return false;
}

void OEPLinkDataC::IgnoreReceiveResponse() {
    DebugPrintLevelMask(1, TRACE_MASK_DEFAULT, "Error: receive response ignored\n");
    // Counted as got so that the totals compared in TraceLeftovers still match.
    if (responseQueue_.DropOldest()) ++responsesGot_;
}

void OEPLinkDataC::DataConfirmation() {
    OEPDataConfFrameC frame;
    // ConfirmFrames computes modulo the window and stores the sequence as NextExpected, so a value
    // of packetWindow or more must not get through.
    if (!frame.Decode(link_.frame_, link_.frameLength_) || frame.Sequence() >= link_.options_.packetWindow) {
        link_.ReportError("Decode failed for DATA_CONF\n");
        link_.PostInternalEvent(OEP_PROTOCOL_ERROR_E);
        return;
    }
    OEPChannelC* record = link_.FindOpened(frame.DstChannel(), frame.SrcChannel());
    if (!record) {
        link_.ReportError(StringC("DATA_CONF for unknown channel L:$1,R:$2 H=$3")
                        .Arg(frame.SrcChannel())
                        .Arg(frame.DstChannel())
                        .Arg(frame.Sequence()));
        return;
    }
    ConfirmFrames(record, frame.Sequence());
    PostponedCloseCheck(record, "OEP postponed Close after data conf.\n", 3);
    // A DATA_CONF is taken as a sign that frames can flow again. The send after it may still be
    // refused and turn the queue off once more.
    WriteQueueOn();
    SendFromWriteQueue(record, false);
}

// A DATA_CONF with sequence s confirms (s - NextExpected) mod W frames, W when
// s equals NextExpected; a message is confirmed to its user with its last piece.
void OEPLinkDataC::ConfirmFrames(OEPChannelC* record, uint32_t sequence) {
    const uint32_t window = link_.options_.packetWindow;
    const uint32_t next = record->NextExpected.value;
    // For a window of 8, NextExpected 6 and sequence 1 this is (8 - 6 + 1) % 8 = 3. Equal numbers
    // would give 0, hence the separate case for a full window.
    const uint32_t count = sequence == next ? window : (window - next + sequence) % window;
    for (uint32_t i = 0; i < count; ++i) {
        OEPChannelC::UnconfirmedC entry{};
        // The count is only an upper bound; no more frames are confirmed than were sent and
        // recorded.
        if (!record->unconfirmed.Get(&entry)) break;
        // Handle 0 marks a piece that is not the last of its message. Entries of a channel no
        // longer open are still removed, but its user is not told.
        if (entry.userHandle != 0 && record->Opened) record->channel->PostDataConf(entry.userHandle);
    }
    // Frames confirmed show that the peer is alive, so the wait for silence in PostponedCloseCheck
    // is measured afresh from here.
    if (count > 0 && record->CloseWaiting) record->NoteCloseProgress();
    DebugPrintLevelMask(3, TRACE_MASK_OEP, "--DCR(%d):%d/%d c:%d,un: %d\n", record->LChannel, sequence,
                        record->ConfirmedSeqNo.value, count, static_cast<int>(record->Pending()));
    record->ConfirmedSeqNo.Advance();
    record->NextExpected.value = sequence;
}

// A postponed close goes ahead once the record's queues are drained, or
// when the peer has been silent too long (see kCloseSilenceMs).
void OEPLinkDataC::PostponedCloseCheck(OEPChannelC* record, const char* text, int level) {
    if (!record->CloseWaiting) return;
    const bool busy = record->Pending() > 0 || HasQueuedResponse(record);
    if (busy && record->MsUntilCloseDue(OEPLinkC::kCloseSilenceMs, OEPLinkC::kCloseWaitLimitMs) > 0) return;
    // Reset together with queuing the id, so that one postponed close is queued once although
    // several events run this check.
    record->CloseWaiting = 0;
    link_.channels_.CloseQueue().Put(record->id);
    DebugPrintLevelMask(level, TRACE_MASK_OEP, "%s", text);
}

// Without this timer a postponed close would wait for the next event of the link.
void OEPLinkDataC::CloseTimerExpired() {
    closeTimer_.Stop();
    // The check only queues ids and removes no record, so records_ can be walked directly. Records
    // whose close is not yet due are picked up again by ArmCloseTimer.
    for (OEPChannelC* record : link_.records_) {
        if (record->Opened) PostponedCloseCheck(record, "OEP postponed Close issued on time-out\n", 2);
    }
    ArmCloseTimer();
}

// Finds the nearest due time over the open records that wait to close. It has to be called again
// after each expiry, as CloseTimerExpired stops the timer first.
void OEPLinkDataC::ArmCloseTimer() {
    int64_t next = -1;
    for (const OEPChannelC* record : link_.records_) {
        if (!record->CloseWaiting || !record->Opened) continue;
        // A due time of 0 or less becomes 1, which keeps the timer value positive and leaves -1
        // free to mean that no close is waiting.
        const int64_t due =
            std::max<int64_t>(record->MsUntilCloseDue(OEPLinkC::kCloseSilenceMs, OEPLinkC::kCloseWaitLimitMs), 1);
        if (next < 0 || due < next) next = due;
    }
    if (next < 0) {
        closeTimer_.Stop();
    } else {
        closeTimer_.Start(static_cast<int>(next));
    }
}
