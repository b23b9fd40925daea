/*
 * Supplies the sending helpers and the actions that the high-level, connecting and negotiation
 * automata run from their tables. An action does its part under the channel lock and then queues
 * an internal event, so control passes mainly through the event queues. The two sides trade random
 * values to settle a session id and the client and server roles, agree on options, and then send
 * user records, enciphered when EncryptData is 1. A failure records its error before it raises an
 * event, may send a refusal to the peer, and ends with a reported result and a closed transport.
 */
#include <algorithm>
#include <chrono>
#include <thread>

#include "foundation/Trace.h"
#include "net/secure/YSSChannelClass.h"
#include "net/secure/YSSConnectConfFrameC.h"
#include "net/secure/YSSConnectIndFrameC.h"
#include "net/secure/YSSConnectReqFrameC.h"
#include "net/secure/YSSDataPacketFrameC.h"
#include "net/secure/YSSDisconnectReqFrameC.h"
#include "net/secure/YSSFrameFactory.h"
#include "net/secure/YSSOptionsOkExFrameC.h"
#include "net/secure/YSSOptionsOkFrameC.h"
#include "net/secure/YSSOptionsReqFrameC.h"
#include "net/secure/YSSValueFrameC.h"
#include "net/transport/CommunicationBaseClass.h"

namespace {

// The settings give timeouts in seconds, while StartTimer takes milliseconds.
constexpr uint32_t kSecond = 1000;
// The client's wait for the server's confirmation.
constexpr uint32_t kConnectConfTimeoutMs = 60000;
// A refused send goes again after the transport's confirmation, or after this.
constexpr uint32_t kSendRetryMs = 100;
// A failure waits at most this long for the transport to confirm its refusal frame.
constexpr uint32_t kRefusalWaitMs = 2000;

// Blocks the calling thread. The actions that use it hold the channel lock, so Pause(100) also
// holds up callers of the locked methods for 100 ms.
void Pause(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

}  // namespace

// Sending -------------------------------------------------------------------

// A fresh frame, keyed and checksummed, handed to the transport; a non-zero
// handle asks the transport to confirm it.
bool YSSChannelClass::SendFrame(YSSFrameC& frame, uint32_t handle) {
    // Key first, then checksum, and both before the length and bytes are read, so that what is
    // sent contains them.
    frame.SetKey(local_.Key);
    frame.ComputeCRC();
    // A length of 0 is treated as a frame that could not be encoded: bytes stays null, the
    // transport is not called and the caller gets false.
    const uint16_t length = frame.EncodedLength();
    const unsigned char* bytes = length > 0 ? frame.Message() : nullptr;
    return bytes != nullptr && LowerSend(bytes, length, handle, 0, nullptr) != 0;
}

// Ends the connection after a failed send. SendDisconnect passes lastError_ itself, so a text that
// explains unfit options survives; a different code, or one without a text, gets the general
// wording about the lost connection.
void YSSChannelClass::SendFailed(uint32_t code) {
    // A refusal that cannot go out keeps the reason it was to carry.
    if (code != lastError_ || lastErrorText_.IsNull())
        SetLastError(code, "a handshake frame could not be handed to the transport: the connection is lost");
    CloseTransport();
    // The event is queued here and handled in a later step, so the calling action still runs to
    // its own end first.
    SetInternalEvent(EVENT_ERROR);
}

// Serves the frames whose content is a single number. The cast is unchecked, so the code must
// belong to a class derived from YSSValueFrameC. If the factory returns no frame, nothing is sent
// and the result is false.
bool YSSChannelClass::SendValueFrame(uint8_t code, uint32_t value, uint32_t handle) {
    std::unique_ptr<YSSFrameC> frame = CreateYSSFrame(code);
    if (!frame) return false;
    static_cast<YSSValueFrameC&>(*frame).Value().Set(value);
    return SendFrame(*frame, handle);
}

// A YFC_DISCONNECTREQ that the transport confirms, so that the failure closes
// the transport only once the frame has left.
bool YSSChannelClass::SendRefusal(uint32_t reason) {
    if (!SendValueFrame(YFC_DISCONNECTREQ, reason, kRefusalHandle)) return false;
    // Set once the transport has taken the frame. If it were set after a failed send, no
    // confirmation could clear it and the failure would wait out the whole of kRefusalWaitMs.
    refusalUnconfirmed_ = true;
    return true;
}

// True means the refusal is on its way and the caller still has to raise its own error event.
// False means SendFailed has already closed the transport and queued EVENT_ERROR.
bool YSSChannelClass::SendDisconnect(uint32_t reason) {
    if (SendRefusal(reason)) return true;
    SendFailed(lastError_);
    return false;
}

// The transport took the refusal: a failure that waits for it ends now.
void YSSChannelClass::RefusalConfirmed() {
    // A confirmation that comes after the timer gave up finds the flag cleared and is ignored;
    // otherwise the result would be reported twice.
    if (!refusalUnconfirmed_) return;
    refusalUnconfirmed_ = false;
    // Before STATE_END_ERROR clearing the flag is enough: the error step then finds nothing to
    // wait for and finishes by itself. In STATE_END_ERROR that step has already run, so the
    // failure has to be finished from here.
    if (hlState_ != STATE_END_ERROR) return;
    StopTimer();
    FinishFailure();
}

// Reached from the error step, from RefusalConfirmed or from the expired timer, whichever comes
// first. Clearing the flag keeps a later confirmation from finishing the failure again.
void YSSChannelClass::FinishFailure() {
    refusalUnconfirmed_ = false;
    ReportResult(1);
    CloseTransport();
}

void YSSChannelClass::CloseTransport() {
    if (CommunicationBaseClass* transport = Transport()) transport->Close();
}

// Makes one attempt to hand a record over, as a keyed data frame when ModeByte is 0 and as bare
// stream bytes otherwise. The caller enciphers beforehand, so a second attempt with the same
// record carries the same payload.
YSSChannelClass::SendResultE YSSChannelClass::SendUserRecord(const DataRecordC& record) {
    uint8_t busy = 0;
    int32_t accepted = 0;
    if (local_.ModeByte == 0) {
        YSSDataPacketFrameC frame;
        frame.Data().SetData(record.data.Data(), record.data.Length());
        frame.SetKey(local_.Key);
        frame.ComputeCRC();
        const uint16_t length = frame.EncodedLength();
        // A frame that cannot be encoded leaves accepted and busy at 0, which ends as Failed and
        // not as Busy: a retry would meet the same frame again.
        if (length > 0 && frame.Message() != nullptr)
            accepted = LowerSend(frame.Message(), length, record.handle, 0, &busy);
    } else if (record.data.Length() == 0) {
        return SendResultE::Accepted;  // nothing to put into the stream
    } else {
        accepted = LowerSend(record.data.Data(), record.data.Length(), record.handle, 0, &busy);
        DebugPrintLevelMask(3, TRACE_MASK_YSS, accepted ? "YSS Send OK (%u)\n" : "YSS Send failed\n", record.data.Length());
    }
    if (accepted != 0) return SendResultE::Accepted;
    // Busy is a refusal that may pass, and the callers retry it; Failed makes them give up the
    // connection. Without a transport the answer is Failed whatever busy holds.
    return Transport() != nullptr && busy ? SendResultE::Busy : SendResultE::Failed;
}

// Called after the transport has taken the record. The data is already enciphered if encryption is
// on, so the capture holds the payload as it was sent, and neither the count nor the capture
// includes the frame around it.
void YSSChannelClass::UserRecordSent(const DataRecordC& record) {
    sendPending_ = false;
    counts_.sent += record.data.Length();
    Capture(sentCapture_, record.data.Data(), record.data.Length());
}

// On expiry TimerExpired queues EVENT_USER_SEND_RETRY, provided the channel is still ready and a
// refused record is waiting.
void YSSChannelClass::ArmSendRetry() { StartTimer(kSendRetryMs); }

// Ends frame mode and carries over the bytes that have already arrived. They move to pending_,
// which Action_HL_SetExtEvent_ChannelOpened exports after it has announced the opening. With 2500
// bytes held and a MaxDataSize of 1024, the records get 1024, 1024 and 452 bytes.
void YSSChannelClass::SwitchToRawStream() {
    onlyFrames_ = 0;
    DebugPrintLevelMask(2, TRACE_MASK_YSS, "Action_LL_CreateSKey_SetHLEvent_OK .. OnlyFrames = FALSE\n");
    const unsigned count = incoming_.Count();
    if (count == 0) return;
    // Held as they came; the opening deciphers them with the data that follows.
    BinaryBufferC bytes(nullptr, count);
    const unsigned taken = incoming_.Read(bytes.Data(), count);
    // A piece of 0 would keep the loop below from advancing, hence at least 1.
    const uint32_t piece = local_.MaxDataSize > 0 ? local_.MaxDataSize : 1;
    for (uint32_t offset = 0; offset < taken; offset += piece) {
        DataRecordC record;
        record.handle = NextExportHandle();
        record.data.Assign(bytes.Data() + offset, std::min(piece, taken - offset));
        pending_.Put(record);
    }
    DropIncoming();
    DebugPrintLevelMask(2, TRACE_MASK_YSS, "Action_LL_CreateSKey_SetHLEvent_OK .. IncomingDataBuffer->Count() > O !\n");
}

// RC4 moves its keystream on with each byte, so the two directions need their own cipher state
// although they share one key. A call restarts both, and the peer must restart at the same point
// in the stream for the data to be readable.
void YSSChannelClass::KeyBothCiphers(const BinaryBufferC& key) {
    receiveCipher_.SetKey(key.Data(), static_cast<int>(key.Length()));
    sendCipher_.SetKey(key.Data(), static_cast<int>(key.Length()));
}

// HL ------------------------------------------------------------------------

void YSSChannelClass::Action_Nothing() {}

void YSSChannelClass::Action_HL_Default() { DebugPrintLevelMask(4, TRACE_MASK_YSS, "Action_HL_Default\n"); }

void YSSChannelClass::Action_HL_PreapareToConnect() {
    if (local_.FlushOnConnect) Flush();
    receiveBuffer_.Assign(nullptr, local_.ReceiveBufferSize);
    SetLastError(YSSE_UKNOWN);
    // Negotiation may lower local_.HighSecurity. The original wish is kept apart, because the
    // downgrade checks need to know what this side asked for.
    localWantsHighSecurity_ = local_.HighSecurity;
    // Both the session id and the role are derived from this value, so it is drawn before the
    // first indication that carries it.
    ownRandomValue_ = DrawRandomValue();
    connectingState_ = CONNECTING_STATE_START;
    DebugPrintLevelMask(2, TRACE_MASK_YSS, "OwnRandomValue=%x\n", ownRandomValue_);
    SetInternalEvent(EVENT_NEXT);
}

// Starts the connecting automaton with a timer for the first attempt. The limit counts that first
// indication as well as the repeats.
void YSSChannelClass::Action_HL_RunSubAutomata_Connecting() {
    StartTimer(local_.ConnectTimeoutSeconds * kSecond);
    connectRetriesLeft_ = static_cast<int32_t>(local_.ConnectLimit);
    tieRetriesLeft_ = 3;
    SetInternalConnectingEvent(CONNECTING_EVENT_SEND_CONNECT_IND);
}

void YSSChannelClass::Action_HL_RunSubAutomata_Negotiation_Active() {
    negotiationState_ = NEGOTIATION_STATE_START;
    Pause(100);
    // Started after the pause, so that the peer gets the full phase timeout.
    StartTimer(local_.PhaseTimeoutSeconds * kSecond);
    SetInternalNegotiationEvent(NEGOTIATION_EVENT_SEND_OPTIONS_REQ);
}

// Queues no event: the passive side waits for the peer's options request, and the timer ends that
// wait if none comes.
void YSSChannelClass::Action_HL_RunSubAutomata_Negotiation_Passive() {
    negotiationState_ = NEGOTIATION_STATE_START;
    StartTimer(local_.PhaseTimeoutSeconds * kSecond);
}

// Without encryption no key exchange is begun. With it, the client (role_ 1) takes the active part
// and the other side the passive one.
void YSSChannelClass::Action_HL_NegotiationOK() {
    if (local_.EncryptData == 0) SetInternalEvent(EVENT_NEXT);
    else SetInternalEvent(role_ == 1 ? EVENT_BEGIN_EXCHANGE_PKEY_ACTIVE : EVENT_BEGIN_EXCHANGE_PKEY_PASSIVE);
}

// Keeps the division of roles from the key exchange: the client is again the active side while the
// session key is made.
void YSSChannelClass::Action_HL_ExchangePKeyOK() {
    if (local_.EncryptData == 0) SetInternalEvent(EVENT_NEXT);
    else SetInternalEvent(role_ == 1 ? EVENT_BEGIN_CREATE_SKEY_ACTIVE : EVENT_BEGIN_CREATE_SKEY_PASSIVE);
}

// The order here matters. CH_OPENED goes out before the held data, so the owner knows of the
// opening when that data arrives, and the ciphers get their final key before the first held byte
// is deciphered. Records queued by the user come last.
void YSSChannelClass::Action_HL_SetExtEvent_ChannelOpened() {
    Pause(100);
    SignalEvent_Export(CH_OPENED, 0);
    BinaryBufferC whole;
    if (local_.HighSecurity && streamKeyMessage_ && streamKeyMessage_->Whole(whole)) {
        DebugPrintLevelMask(3, TRACE_MASK_YSS, "Action_HL_SetExtEvent_ChannelOpened: K1\n");
        KeyBothCiphers(whole);
        DebugPrintLevelMask(3, TRACE_MASK_YSS, "HS_CH_OPENED\n");
    }
    // What arrived before the opening is deciphered now, under the final key.
    DataRecordC record;
    while (pending_.Get(record)) ExportRecord(record);
    // Data the user queued before the opening goes out now.
    if (userSendQueue_.Count() > 0) {
        // One event is enough, since Action_HL_UserSend queues the next one itself while records
        // remain.
        sendPending_ = true;
        SetInternalEvent(EVENT_USER_SEND);
    }
}

// The user hears of the failure, and the transport closes, once a refusal
// on its way has left (or after kRefusalWaitMs).
void YSSChannelClass::Action_HL_SetExtEvent_Error() {
    // The timer of the failed phase must not run on, because the wait for the refusal uses the
    // same timer and would be cut short.
    StopTimer();
    if (refusalUnconfirmed_) StartTimer(kRefusalWaitMs);
    else FinishFailure();
    SetInternalEvent(EVENT_NEXT);
}

// Sends one record per step and raises EVENT_USER_SEND again while more are queued, so other
// events get their turn between records. Enciphering happens here, once for a record, before its
// first attempt.
void YSSChannelClass::Action_HL_UserSend() {
    // A refused packet goes first; its retry resumes the queue.
    if (retryQueue_.Count() > 0) return;
    DataRecordC record;
    if (userSendQueue_.Get(record)) {
        if (local_.EncryptData == 1 && !Private_Encrypt(record.data)) {
            SetLastError(YSSE_INTERNAL_ERROR, "RC4 failed on data to send");  // never sent in clear by mistake
            SetInternalEvent(EVENT_ERROR);
            return;
        }
        switch (SendUserRecord(record)) {
        case SendResultE::Accepted:
            UserRecordSent(record);
            if (userSendQueue_.Count() > 0) SetInternalEvent(EVENT_USER_SEND);
            break;
        case SendResultE::Busy:
            // The record is kept in its enciphered form. Enciphering it again would use a later
            // part of the keystream, and the peer could not read it.
            retryQueue_.Put(record);
            ArmSendRetry();
            break;
        case SendResultE::Failed:
            DebugPrintLevelMask(3, TRACE_MASK_YSS, "YSS Send ERROR\n");
            SetLastError(YSSE_COMMUNICATION_ERROR, "the transport refused data to send: the connection is lost");
            SetInternalEvent(EVENT_ERROR);
            break;
        }
    }
    DebugPrintLevelMask(3, TRACE_MASK_YSS, "YSS queue: %d, uc: %d, ev: %d\n", userSendQueue_.Count(),
                        userCommands_.Count(), hlEvents_.Count());
}

// Peek leaves the record at the head until the transport takes it. Another Busy therefore keeps
// its place in the order and just arms the timer again.
void YSSChannelClass::Action_HL_UserSendRetry() {
    DataRecordC record;
    if (!retryQueue_.Peek(record)) return;
    switch (SendUserRecord(record)) {  // already enciphered
    case SendResultE::Accepted:
        retryQueue_.DropOldest();
        UserRecordSent(record);
        // Other refused records go before new ones, because the peer deciphers the stream in the
        // order in which it was enciphered.
        if (retryQueue_.Count() > 0) SetInternalEvent(EVENT_USER_SEND_RETRY);
        else if (userSendQueue_.Count() > 0) SetInternalEvent(EVENT_USER_SEND);
        break;
    case SendResultE::Busy: ArmSendRetry(); break;
    case SendResultE::Failed:
        SetLastError(YSSE_COMMUNICATION_ERROR, "the transport refused data to send: the connection is lost");
        SetInternalEvent(EVENT_ERROR);
        break;
    }
}

// Connecting ----------------------------------------------------------------

void YSSChannelClass::Action_LL_Connecting_Default() {
    DebugPrintLevelMask(4, TRACE_MASK_YSS, "Action_LL_Connecting_Default\n");
}

// Sends this side's random value: at the start, in answer to the peer, and again after a timeout
// or a tie.
void YSSChannelClass::Action_LL_Connecting_SendConnectIndication() {
    Pause(100);
    DebugPrintLevelMask(4, TRACE_MASK_YSS, "Action_LL_Connecting_SendConnectIndication(void) : random :%x\n",
                        ownRandomValue_);
    if (!SendValueFrame(YFC_CONNECTCIND, ownRandomValue_)) {
        SendFailed();
        return;
    }
    // The peer's indication came in before this side had sent its own. Its event is raised now, as
    // if it had just arrived.
    if (earlyConnectInd_) {
        SetInternalConnectingEvent(CONNECTING_EVENT_RECEIVE_CONNECT_IND);
        DebugPrintLevelMask(3, TRACE_MASK_YSS, "Early connect_ind received\n");
    }
}

// The session id is built from the same value that the indication has just carried, so the peer
// can arrive at the same sum.
void YSSChannelClass::Action_LL_Connecting_AnswerConnectIndication() {
    Action_LL_Connecting_SendConnectIndication();
    Action_LL_Connecting_SetSessionId();
}

// Both sides add the same two numbers, so they get the same id without sending it first: 5 and 9
// give 14 on either side.
void YSSChannelClass::Action_LL_Connecting_SetSessionId() {
    sessionId_ = ownRandomValue_ + remoteRandomValue_;
    DebugPrintLevelMask(4, TRACE_MASK_YSS, "SESSIONID : %x + %x = %x sizeof(SESSIONID)=%d ", ownRandomValue_,
                        remoteRandomValue_, sessionId_, 4);
    SetInternalConnectingEvent(CONNECTING_EVENT_NEXT_CONNECTING_STATE);
}

// Each side makes the same comparison from its own end, so the roles come out opposite without
// another message. With the values 9 and 5, the side that drew 9 becomes the server (role_ 2) and
// the side that drew 5 the client (role_ 1).
void YSSChannelClass::Action_LL_Connecting_CheckRole() {
    DebugPrintLevelMask(4, TRACE_MASK_YSS, "Comparing : %x  %x ", ownRandomValue_, remoteRandomValue_);
    if (ownRandomValue_ > remoteRandomValue_) {
        role_ = 2;
        // The server waits for the client's request, but not for ever.
        connectRetriesLeft_ = static_cast<int32_t>(local_.ConnectLimit);
        StartTimer(local_.ConnectTimeoutSeconds * kSecond);
        SetInternalConnectingEvent(CONNECTING_EVENT_GOTO_WAIT_FOR_CONNECT_REQ);
        DebugPrintLevelMask(4, TRACE_MASK_YSS, "(%x) 1 Role=SERVER\n", ownRandomValue_);
        return;
    }
    if (ownRandomValue_ < remoteRandomValue_) {
        DebugPrintLevelMask(4, TRACE_MASK_YSS, "(%x) 2 Role=CLIENT\n", ownRandomValue_);
        role_ = 1;
        // The indication timer has done its work; Action_LL_Connecting_SendConnectReq starts a new
        // one for the confirmation.
        StopTimer();
        SetInternalConnectingEvent(CONNECTING_EVENT_SEND_CONNECT_REQ);
        return;
    }
    DebugPrintLevelMask(4, TRACE_MASK_YSS, "Random numbers equal\n");
    // Counts from 3: the first tie leaves 2, the second leaves 1, and the third finds 1, which is
    // below 2, and ends the attempt.
    if (tieRetriesLeft_-- < 2) {
        SetLastError(YSSE_CONNECT_ERROR, "the connect random values of both sides were equal three times in a row");
        SetInternalEvent(EVENT_ERROR);
        return;
    }
    // A fresh draw: only the peer's next indication may answer it.
    earlyConnectInd_ = 0;
    ownRandomValue_ = DrawRandomValue();
    // The new value gets the full number of attempts again.
    connectRetriesLeft_ = static_cast<int32_t>(local_.ConnectLimit);
    StartTimer(local_.ConnectTimeoutSeconds * kSecond);
    SetInternalConnectingEvent(CONNECTING_EVENT_SEND_CONNECT_IND);
}

// The request carries the session id, so that the server can check that both sides added the same
// pair. No event is queued on success; the confirmation or the timer brings the next step.
void YSSChannelClass::Action_LL_Connecting_SendConnectReq() {
    if (SendValueFrame(YFC_CONNECTREQ, sessionId_)) {
        StartTimer(kConnectConfTimeoutMs);
        return;
    }
    SendFailed(YSSE_CONNECT_ERROR);
}

// Handles a request that arrives before this side has compared the values. It means the peer sees
// itself as the client, which fits only if this side's value is the larger one; otherwise the
// request is ignored.
void YSSChannelClass::Action_LL_Connecting_EarlyConnectReq() {
    if (ownRandomValue_ <= remoteRandomValue_) return;
    role_ = 2;
    StopTimer();
    Action_LL_Connecting_CheckSessionId();
}

// Compares the id in the client's request with the one computed here. If this side added 9 and 5
// to 14 but the client paired its 5 with an earlier 7, it asks for 12 and is refused.
void YSSChannelClass::Action_LL_Connecting_CheckSessionId() {
    if (remoteSessionId_ == sessionId_) {
        SetInternalConnectingEvent(CONNECTING_EVENT_SEND_CONNECT_CONF);
        return;
    }
    DebugPrintLevelMask(4, TRACE_MASK_YSS, "INVALID SESSION ID: %x != %x\n", remoteSessionId_, sessionId_);
    // Recorded before the event is queued, because the disconnect action takes the reason it sends
    // from lastError_.
    SetLastError(YSSE_CONNECT_ERROR, StringC::Format("the client asked for session %x, not %x: the connect "
                                                     "indications were mixed up",
                                                     remoteSessionId_, sessionId_));
    SetInternalConnectingEvent(CONNECTING_EVENT_SEND_DISCONNECT_REQ);
}

void YSSChannelClass::Action_LL_Connecting_SendConnectConf() {
    if (!SendValueFrame(YFC_CONNECTCONF, sessionId_)) {
        SendFailed();
        return;
    }
    // The server moves on once the transport has taken the confirmation; the client sends no
    // answer to it.
    SetInternalConnectingEvent(CONNECTING_EVENT_NEXT_CONNECTING_STATE);
}

void YSSChannelClass::Action_LL_Connecting_HandleConnectConf() {
    // The wait begun with the request is over whichever way the check below turns out.
    StopTimer();
    // The server must confirm the session id the client computed.
    if (confirmedSessionId_ != sessionId_) {
        DebugPrintLevelMask(4, TRACE_MASK_YSS, "INVALID SESSION ID: %x != %x\n", confirmedSessionId_, sessionId_);
        SetLastError(YSSE_CONNECT_ERROR, StringC::Format("the server confirmed session %x, not %x: the connect "
                                                         "indications were mixed up",
                                                         confirmedSessionId_, sessionId_));
        SetInternalConnectingEvent(CONNECTING_EVENT_SEND_DISCONNECT_REQ);
        return;
    }
    SetInternalConnectingEvent(CONNECTING_EVENT_NEXT_CONNECTING_STATE);
}

// Hands control back to the high-level automaton. The client opens the negotiation and the server
// waits for its request.
void YSSChannelClass::Action_LL_SetHLEvent_OK() {
    StopTimer();
    if (role_ == 1) SetInternalEvent(EVENT_BEGIN_NEGOTIATION_ACTIVE);
    else if (role_ == 2) SetInternalEvent(EVENT_BEGIN_NEGOTIATION_PASSIVE);
}

void YSSChannelClass::Action_LL_SetHLEvent_Error() { SetInternalEvent(EVENT_ERROR); }

// Uses the error left by the failed check as the reason sent to the peer. The error event follows
// at once, and the high-level error step then waits for the refusal to be confirmed.
void YSSChannelClass::Action_LL_Connecting_SendDisconnectReq() {
    if (!SendRefusal(lastError_)) SendFailed(lastError_);
    SetInternalEvent(EVENT_ERROR);
}

// Sends nothing back, since the peer has already given up the attempt.
void YSSChannelClass::Action_LL_Connecting_HandleDisconnectReq() { SetInternalEvent(EVENT_ERROR); }

// Counts down the attempts. With ConnectLimit 3 the first timeout leaves 2 and the second leaves
// 1, both with a new timer; the third finds 1, gives up and raises the error. That makes three
// indications in all: the first one and two repeats.
void YSSChannelClass::Action_LL_Connecting_HandleTimeout() {
    DebugPrintLevelMask(4, TRACE_MASK_YSS, "Action_LL_Connecting_HandleTimeout(void)\n");
    StopTimer();
    if (connectRetriesLeft_ < 1) return;
    if (connectRetriesLeft_-- > 1) {
        DebugPrintLevelMask(4, TRACE_MASK_YSS, "Timeout -> SetInternalConnectingEvent()\n");
        StartTimer(local_.ConnectTimeoutSeconds * kSecond);
        const uint32_t state = connectingState_;
        // The indication is repeated only while the peer's indication or request is awaited. In
        // other states the timer simply runs for another period.
        if (state == CONNECTING_STATE_WAIT_FOR_CONNECTIND || state == CONNECTING_STATE_WAIT_FOR_CONNECTREQ)
            SetInternalConnectingEvent(CONNECTING_EVENT_SEND_CONNECT_IND);
        return;
    }
    SetLastError(YSSE_COMMUNICATION_ERROR,
                 StringC::Format("the peer did not answer %u connect attempts, %u s apart: it does not run the "
                                 "secure channel, or the connection does not reach it",
                                 local_.ConnectLimit, local_.ConnectTimeoutSeconds));
    SetInternalConnectingEvent(CONNECTING_EVENT_ERROR);
}

// Reports the client's fixed wait for the confirmation, 60000 / 1000 = 60 s, and not the time set
// for one connect attempt.
void YSSChannelClass::Action_LL_Connecting_TimeoutError() {
    SetTimeoutError("connecting", kConnectConfTimeoutMs / kSecond);
    SetInternalConnectingEvent(CONNECTING_EVENT_ERROR);
}

// Negotiation ---------------------------------------------------------------

void YSSChannelClass::Action_LL_Negotiation_Default() {
    DebugPrintLevelMask(4, TRACE_MASK_YSS, "Action_LL_Negotiation_Default\n");
}

// Offers this side's data size and its options packed into one word. On success no event is
// queued: the next step comes with the peer's answer or the timeout.
void YSSChannelClass::Action_LL_Negotiation_SendOptionsReq() {
    YSSOptionsReqFrameC frame;
    frame.MaxDataSize().Set(local_.MaxDataSize);
    frame.ParametersWord().Set(local_.GetParametersWord());
    if (!SendFrame(frame)) SendFailed();
}

// Decides whether the peer's offer can be accepted. Beyond matching options it needs a peer data
// size other than 0, and an own data size that is not 0 and fits into the receive buffer.
void YSSChannelClass::Action_LL_Negotiation_CheckOptions() {
    const bool fit = YSSParametersC::IsCompatible(remote_, local_) == 1 && local_.PeerMaxDataSize != 0;
    // A side that asked for high security does not let the peer talk it away.
    const bool downgrade = localWantsHighSecurity_ == 1 && remote_.HighSecurity != 1;
    if (!fit || downgrade || local_.MaxDataSize == 0 || local_.MaxDataSize > local_.ReceiveBufferSize) {
        SetInternalNegotiationEvent(NEGOTIATION_EVENT_SEND_DISCONNECT_REQ);
        return;
    }
    // High security stays on only if both sides have it: own 0 and peer 1 give 0. This is settled
    // before the answer goes out, because the next action chooses its frame by the result.
    local_.HighSecurity = remote_.HighSecurity = (local_.HighSecurity == 1 && remote_.HighSecurity == 1) ? 1 : 0;
    SetInternalNegotiationEvent(NEGOTIATION_EVENT_SEND_OPTIONS_OK);
}

// The extended frame repeats the options word beside the data size, while the plain one carries
// the data size alone.
void YSSChannelClass::Action_LL_Negotiation_SendOptionsOK() {
    bool sent = false;
    if (local_.HighSecurity) {
        YSSOptionsOkExFrameC frame;
        frame.MaxDataSize().Set(local_.MaxDataSize);
        frame.ParametersWord().Set(local_.GetParametersWord());
        sent = SendFrame(frame);
    } else {
        sent = SendValueFrame(YFC_OPTIONSOK, local_.MaxDataSize);
    }
    if (!sent) {
        SendFailed();
        return;
    }
    SetInternalNegotiationEvent(NEGOTIATION_EVENT_NEXT_NEGOTIATION_STATE);
}

void YSSChannelClass::Action_LL_Negotiation_SetNextState() {
    SetInternalNegotiationEvent(NEGOTIATION_EVENT_NEXT_NEGOTIATION_STATE);
}

void YSSChannelClass::Action_LL_Negotiation_SendDisconnectReq() {
    SetLastError(YSSE_INVALID_OPTIONS, "the peer's options do not fit this side's (security level, data sizes or "
                                       "options): both sides must be set up alike");
    // The refusal carries the code less one, while lastError_ keeps the full code. When it cannot
    // be sent, SendFailed has already raised the error, so no second event is queued.
    if (!SendDisconnect(YSSE_INVALID_OPTIONS - 1)) return;
    SetInternalNegotiationEvent(NEGOTIATION_EVENT_ERROR);
}

void YSSChannelClass::Action_LL_Negotiation_SetHLEvent_OK() {
    StopTimer();
    // Repeats the downgrade check for a side that reaches this step without having passed through
    // Action_LL_Negotiation_CheckOptions.
    if (localWantsHighSecurity_ == 1 && remote_.HighSecurity != 1) {
        DebugPrintLevelMask(1, TRACE_MASK_YSS, "YSS: the peer refused high security\n");
        SetLastError(YSSE_INVALID_OPTIONS, "the peer does not use high security, which this side asks for");
        if (SendDisconnect(YSSE_INVALID_OPTIONS - 1)) SetInternalNegotiationEvent(NEGOTIATION_EVENT_ERROR);
        return;
    }
    local_.HighSecurity = remote_.HighSecurity = (local_.HighSecurity == 1 && remote_.HighSecurity == 1) ? 1 : 0;
    // An option is refused here even if both sides agree on it, as the channel carries none of
    // them out.
    const bool optionFree = local_.AllowsOption == 0 && local_.RequiresOption == 0 && remote_.AllowsOption == 0 &&
                            remote_.RequiresOption == 0;
    if (local_.EncryptData <= 1 && optionFree) {
        SetInternalEvent(EVENT_NEGOTIATION_OK);
    } else {
        SetLastError(YSSE_INVALID_OPTIONS, "an option was asked for that this channel does not support");
        SetInternalNegotiationEvent(NEGOTIATION_EVENT_ERROR);
    }
    // Without encryption no key exchange follows, so frame mode can end here. EVENT_NEGOTIATION_OK
    // is merely queued at this point, so the switch is complete before the high-level automaton
    // goes on.
    if (local_.ModeByte == 1 && local_.EncryptData == 0) SwitchToRawStream();
}

void YSSChannelClass::Action_LL_Negotiation_SetHLEvent_Error() { SetInternalEvent(EVENT_ERROR); }

void YSSChannelClass::Action_LL_Negotiation_SetHLEvent_Error_From_Frame() { SetInternalEvent(EVENT_ERROR); }

void YSSChannelClass::Action_LL_Negotiation_SetTimeout_Error() {
    // Names the same setting that the phase's timer was started with, so the text gives the real
    // waiting time.
    SetTimeoutError("negotiating the options", local_.PhaseTimeoutSeconds);
    SetInternalNegotiationEvent(NEGOTIATION_EVENT_NEXT_NEGOTIATION_STATE);
}
