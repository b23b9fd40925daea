// The data path of the secure channel: user records out, received pieces in.

#include "net/secure/YSSDataPathC.h"

#include <algorithm>
#include <cstring>

#include "foundation/TimeFunctions.h"
#include "foundation/Trace.h"
#include "net/secure/YSSChannelClass.h"
#include "net/secure/YSSDataPacketFrameC.h"
#include "net/transport/CommunicationBaseClass.h"

namespace {

// A refused send goes again after the transport's confirmation, or after this.
constexpr uint32_t kSendRetryMs = 100;

// A capture file is opened once, until it is closed.
bool OpenCapture(std::FILE*& file, const char* path) {
    // A second open while one file is still open returns false and leaves that file in use; "wb"
    // empties a file that already exists.
    if (file != nullptr || path == nullptr) return false;
    file = std::fopen(path, "wb");
    return file != nullptr;
}

void CloseCapture(std::FILE*& file) {
    if (file != nullptr) std::fclose(file);
    file = nullptr;
}

}  // namespace

// The bytes are taken low end first, so 0x11223344 gives the key 44 33 22 11. The receive cipher
// is keyed in its own statement, so a failure of one cipher doesn't stop the other from being
// keyed.
bool YSSDataPathC::ResetCiphers(uint32_t initialStreamKey) {
    // The initial stream key, its bytes little-endian.
    const uint8_t key[4] = {static_cast<uint8_t>(initialStreamKey), static_cast<uint8_t>(initialStreamKey >> 8),
                            static_cast<uint8_t>(initialStreamKey >> 16), static_cast<uint8_t>(initialStreamKey >> 24)};
    const bool receiveKeyed = receiveCipher_.SetKey(key, sizeof key);
    return sendCipher_.SetKey(key, sizeof key) && receiveKeyed;
}

// Clears only the records waiting for a retry and the pieces held before the opening. The user's
// send queue has its own DropUserQueue, and exported data, unconfirmed handles, counts and the
// handle counter carry on.
void YSSDataPathC::Reset() {
    retryQueue_.Clear();
    pending_.Clear();
}

bool YSSDataPathC::QueueUserRecord(const uint8_t* data, uint32_t length, uint32_t handle) {
    RecordC record;
    record.handle = handle;
    // A record of length 0 is queued with empty data; false means that the bytes could not be
    // stored or the queue refused the record.
    return !((length > 0 && !record.data.Assign(data, length)) || !userSendQueue_.Put(record));
}

// The handle is drawn on arrival, so held pieces keep their place in the numbering when the
// opening exports them. The bytes stay enciphered here because the final key may not be set yet.
void YSSDataPathC::HoldPiece(const uint8_t* data, uint32_t length) {
    RecordC record;
    record.handle = NextExportHandle();
    record.data.Assign(data, length);
    pending_.Put(record);
}

bool YSSDataPathC::OpenSentCapture(const char* path) { return OpenCapture(sentCapture_, path); }

void YSSDataPathC::CloseSentCapture() { CloseCapture(sentCapture_); }

bool YSSDataPathC::OpenReceivedCapture(const char* path) { return OpenCapture(receivedCapture_, path); }

void YSSDataPathC::CloseReceivedCapture() { CloseCapture(receivedCapture_); }

uint32_t YSSDataPathC::NextExportHandle() {
    const uint32_t handle = exportHandle_;
    // Handles run from 1 to 0xFFFFFFFE: after 0xFFFFFFFE the counter steps to 0xFFFFFFFF and is
    // put back to 1. ReceiveResponse refuses 0, so 0 must never be handed out.
    if (++exportHandle_ == 0 || exportHandle_ == 0xFFFFFFFFu) exportHandle_ = 1;
    return handle;
}

// Sends the record as it stands, in a data packet frame when ModeByte is 0 and as raw stream bytes
// otherwise. It neither enciphers nor changes the record, so the same one can be passed in again
// after Busy.
YSSDataPathC::SendResultE YSSDataPathC::SendUserRecord(const RecordC& record) {
    uint8_t busy = 0;
    int32_t accepted = 0;
    if (channel_.local_.ModeByte == 0) {
        YSSDataPacketFrameC frame;
        frame.Data().SetData(record.data.Data(), record.data.Length());
        frame.SetKey(channel_.local_.Key);
        frame.ComputeCRC();
        const uint16_t length = frame.EncodedLength();
        // A frame too long for 16 bits has length 0; nothing is sent then, busy stays 0 and the
        // result is Failed, not a retry.
        if (length > 0 && frame.Message() != nullptr)
            accepted = channel_.lower_.Send(frame.Message(), length, record.handle, 0, &busy);
    } else if (record.data.Length() == 0) {
        return SendResultE::Accepted;  // nothing to put into the stream
    } else {
        accepted = channel_.lower_.Send(record.data.Data(), record.data.Length(), record.handle, 0, &busy);
        DebugPrintLevelMask(3, TRACE_MASK_YSS, accepted ? "YSS Send OK (%u)\n" : "YSS Send failed\n",
                            record.data.Length());
    }
    if (accepted != 0) return SendResultE::Accepted;
    // Only a refusal with the busy flag set and a transport present is worth repeating; callers
    // treat the rest as a lost connection.
    return channel_.Transport() != nullptr && busy ? SendResultE::Busy : SendResultE::Failed;
}

// Called once per accepted record, from the first try or the retry, so a refused send is not
// counted twice. Count and capture take the record's data without the frame's code and CRC.
void YSSDataPathC::UserRecordSent(const RecordC& record) {
    channel_.sendPending_ = false;
    counts_.sent += record.data.Length();
    Capture(sentCapture_, record.data.Data(), record.data.Length());
}

void YSSDataPathC::ArmSendRetry() { channel_.StartTimer(kSendRetryMs); }

void YSSDataPathC::KeyBothCiphers(const BinaryBufferC& key) {
    receiveCipher_.SetKey(key.Data(), static_cast<int>(key.Length()));
    sendCipher_.SetKey(key.Data(), static_cast<int>(key.Length()));
}

void YSSDataPathC::Action_HL_SetExtEvent_ChannelOpened() {
    SleepMs(100);
    channel_.SignalEvent_Export(CH_OPENED, 0);
    BinaryBufferC whole;
    // The new key must be in place before the held pieces are exported below, since ExportRecord
    // deciphers them with the receive cipher.
    if (channel_.local_.HighSecurity && channel_.keys_.WholeStreamKey(whole)) {
        DebugPrintLevelMask(3, TRACE_MASK_YSS, "Action_HL_SetExtEvent_ChannelOpened: K1\n");
        KeyBothCiphers(whole);
        DebugPrintLevelMask(3, TRACE_MASK_YSS, "HS_CH_OPENED\n");
    }
    // What arrived before the opening is deciphered now, under the final key.
    RecordC record;
    while (pending_.Get(record)) ExportRecord(record);
    // Data the user queued before the opening goes out now.
    if (userSendQueue_.Count() > 0) {
        channel_.sendPending_ = true;
        channel_.SetInternalEvent(EVENT_USER_SEND);
    }
}

// Handles one record per event and raises the event again while more are queued, so other events
// can run between two records.
void YSSDataPathC::Action_HL_UserSend() {
    // A refused packet goes first; its retry resumes the queue.
    if (retryQueue_.Count() > 0) return;
    RecordC record;
    if (userSendQueue_.Get(record)) {
        // Enciphering happens here, once per record. The RC4 key stream moves on with each record,
        // so a second pass for a retry would put all later data out of step with the receiver.
        if (channel_.local_.EncryptData == 1 && !Encrypt(record.data)) {
            channel_.SetLastError(YSSE_INTERNAL_ERROR, "RC4 failed on data to send");  // never sent in clear by mistake
            channel_.SetInternalEvent(EVENT_ERROR);
            return;
        }
        switch (SendUserRecord(record)) {
        case SendResultE::Accepted:
            UserRecordSent(record);
            if (userSendQueue_.Count() > 0) channel_.SetInternalEvent(EVENT_USER_SEND);
            break;
        case SendResultE::Busy:
            // No new send event is raised here: later records were not enciphered yet and must
            // stay behind this one to keep the stream in order.
            retryQueue_.Put(record);
            ArmSendRetry();
            break;
        case SendResultE::Failed:
            DebugPrintLevelMask(3, TRACE_MASK_YSS, "YSS Send ERROR\n");
            channel_.SetLastError(YSSE_COMMUNICATION_ERROR,
                                  "the transport refused data to send: the connection is lost");
            channel_.SetInternalEvent(EVENT_ERROR);
            break;
        }
    }
    DebugPrintLevelMask(3, TRACE_MASK_YSS, "YSS queue: %d, uc: %d, ev: %d\n", userSendQueue_.Count(),
                        channel_.userCommands_.Count(), channel_.hlEvents_.Count());
}

void YSSDataPathC::Action_HL_UserSendRetry() {
    RecordC record;
    // Peek leaves the record in the queue, so a further Busy only needs the timer armed again; it
    // is dropped once the transport accepts it.
    if (!retryQueue_.Peek(record)) return;
    switch (SendUserRecord(record)) {  // already enciphered
    case SendResultE::Accepted:
        retryQueue_.DropOldest();
        UserRecordSent(record);
        if (retryQueue_.Count() > 0) channel_.SetInternalEvent(EVENT_USER_SEND_RETRY);
        else if (userSendQueue_.Count() > 0) channel_.SetInternalEvent(EVENT_USER_SEND);
        break;
    case SendResultE::Busy: ArmSendRetry(); break;
    case SendResultE::Failed:
        channel_.SetLastError(YSSE_COMMUNICATION_ERROR, "the transport refused data to send: the connection is lost");
        channel_.SetInternalEvent(EVENT_ERROR);
        break;
    }
}

// Raw stream bytes as pieces of at most MaxDataSize.
void YSSDataPathC::PassThrough(const uint8_t* data, uint32_t length) {
    // At least 1, or a MaxDataSize of 0 would keep the loop from advancing. With MaxDataSize 1000,
    // 2500 bytes become pieces of 1000, 1000 and 500, each with its own handle.
    const uint32_t piece = std::max<uint32_t>(channel_.local_.MaxDataSize, 1);
    for (uint32_t offset = 0; offset < length; offset += piece)
        DeliverPiece(data + offset, std::min(piece, length - offset), NextExportHandle());
}

void YSSDataPathC::HandleDataPacket(const uint8_t* data, uint32_t length) {
    // The wrong state is only traced; DeliverPiece then holds the data until the opening.
    if (channel_.hlState_ != STATE_READY_FOR_TRANSPORT)
        DebugPrintLevelMask(4, TRACE_MASK_YSS, "YFC_DATAPACKET - invalid state !\n");
    PassThrough(data, length);
}

// One received piece: deciphered and exported when the channel is ready, else
// held as it came, to be deciphered once at the opening.
void YSSDataPathC::DeliverPiece(const uint8_t* data, uint32_t length, uint32_t handle) {
    // Counted and captured before deciphering, so the capture file shows the bytes as they
    // arrived.
    counts_.received += length;
    Capture(receivedCapture_, data, length);
    RecordC record;
    record.handle = handle;
    record.data.Assign(data, length);
    if (channel_.hlState_ == STATE_READY_FOR_TRANSPORT) ExportRecord(record);
    else pending_.Put(record);
}

// Must be called in order of arrival, because each record uses the next part of the RC4 key
// stream. Handle and data are queued before the event is signalled, so both are there when the
// user reacts to it.
void YSSDataPathC::ExportRecord(RecordC& record) {
    if (channel_.local_.EncryptData == 1) Decrypt(record.data);
    DebugPrintLevelMask(4, TRACE_MASK_YSS, "ExportChannelEventsQueue len: %d\n", exportData_.Count());
    handleList_.Put(record.handle);
    exportData_.Put(record);
    channel_.SignalEvent_Export(CH_DATA_IND, record.handle);
}

bool YSSDataPathC::Receive(uint8_t* buffer, uint32_t* length, uint32_t* handle) {
    if (buffer == nullptr || length == nullptr) return false;
    if (handleList_.Count() < exportData_.Count())
        DebugPrintLevel(0, "#################################### klopot ! ####################################\n");
    RecordC record;
    if (!exportData_.Peek(record)) return false;
    // With room for 100 bytes and a record of 250, the call returns false with the length set to
    // 250; a second call with that much room gets the record.
    if (record.data.Length() > *length) {
        *length = record.data.Length();  // left queued: never written past the buffer
        return false;
    }
    exportData_.DropOldest();
    if (record.data.Length() > 0) std::memcpy(buffer, record.data.Data(), record.data.Length());
    *length = record.data.Length();
    if (handle != nullptr) *handle = record.handle;
    return true;
}

bool YSSDataPathC::ReceiveResponse(uint32_t handle) {
    // The handle stays listed after Receive and leaves the list only through this confirmation.
    return handle != 0 && handleList_.TakeExpected(handle, "ReceiveResponse");
}

bool YSSDataPathC::Encrypt(BinaryBufferC& bytes) { return RunCipher(sendCipher_, bytes); }

bool YSSDataPathC::Decrypt(BinaryBufferC& bytes) { return RunCipher(receiveCipher_, bytes); }

// The key stream always advances; the bytes change only in high security.
bool YSSDataPathC::RunCipher(StreamCipherC& cipher, BinaryBufferC& bytes) {
    if (bytes.Length() == 0) return true;
    BinaryBufferC out(nullptr, bytes.Length());
    // A buffer that could not be allocated shows up as a length that differs from the one asked
    // for.
    if (out.Length() != bytes.Length()) return false;
    const int n = static_cast<int>(bytes.Length());
    // The output goes to a separate buffer, so the caller's bytes are still intact when the cipher
    // fails or when HighSecurity is not 1.
    if (cipher.Encrypt(bytes.Data(), n, out.Data(), n, 1) != n) return false;
    if (channel_.local_.HighSecurity == 1) bytes = out;
    return true;
}

void YSSDataPathC::Capture(FILE* file, const uint8_t* data, uint32_t length) {
    // A null file means that no capture is open, so callers need not check first.
    if (file != nullptr && length > 0) std::fwrite(data, 1, length, file);
}
