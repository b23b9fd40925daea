// The handshake up to the key exchange: connecting and the options.

#include "net/secure/YSSHandshakeC.h"

#include "foundation/TimeFunctions.h"
#include "foundation/Trace.h"
#include "net/secure/YSSChannelClass.h"
#include "net/secure/YSSFrameFactory.h"
#include "net/secure/YSSOptionsOkExFrameC.h"
#include "net/secure/YSSOptionsOkFrameC.h"
#include "net/secure/YSSOptionsReqFrameC.h"

namespace {

// The client's wait for the server's confirmation.
constexpr uint32_t kConnectConfTimeoutMs = 60000;

}  // namespace

// localWantsHighSecurity_ is not touched here, because Action_HL_PreapareToConnect sets it again
// at the start of a run.
void YSSHandshakeC::Reset() {
    ownRandomValue_ = remoteRandomValue_ = sessionId_ = remoteSessionId_ = confirmedSessionId_ = 0;
    connectRetriesLeft_ = tieRetriesLeft_ = 0;
    earlyConnectInd_ = 0;
}

// Stores the value and marks it as arrived, but raises no event. The flag lets
// Action_LL_Connecting_SendConnectIndication act on an indication that came before this side had
// sent its own.
void YSSHandshakeC::ConnectIndReceived(uint32_t randomValue) {
    remoteRandomValue_ = randomValue;
    DebugPrintLevelMask(3, TRACE_MASK_YSS, "RemoteRandomValue=%x\n", remoteRandomValue_);
    earlyConnectInd_ = 1;
}

void YSSHandshakeC::Action_HL_Default() { DebugPrintLevelMask(4, TRACE_MASK_YSS, "Action_HL_Default\n"); }

// Prepares a run but leaves remoteRandomValue_ and earlyConnectInd_ alone, so an indication that
// has already come in still counts.
void YSSHandshakeC::Action_HL_PreapareToConnect() {
    if (channel_.local_.FlushOnConnect) channel_.Flush();
    channel_.lower_.ResizeReceiveBuffer(channel_.local_.ReceiveBufferSize);
    channel_.SetLastError(YSSE_UKNOWN);
    // The configured wish is copied now, because the negotiation later overwrites
    // local_.HighSecurity with the agreed value and the downgrade checks need the original.
    localWantsHighSecurity_ = channel_.local_.HighSecurity;
    ownRandomValue_ = channel_.DrawRandomValue();
    channel_.connectingState_ = CONNECTING_STATE_START;
    DebugPrintLevelMask(2, TRACE_MASK_YSS, "OwnRandomValue=%x\n", ownRandomValue_);
    channel_.SetInternalEvent(EVENT_NEXT);
}

// Starts the connect phase with a full budget: ConnectLimit timeouts for a silent peer and three
// rounds for equal random values. The two counters are separate, and a tie refills the first one.
void YSSHandshakeC::Action_HL_RunSubAutomata_Connecting() {
    channel_.StartTimer(channel_.local_.ConnectTimeoutSeconds * kSecond);
    connectRetriesLeft_ = static_cast<int32_t>(channel_.local_.ConnectLimit);
    tieRetriesLeft_ = 3;
    channel_.SetInternalConnectingEvent(CONNECTING_EVENT_SEND_CONNECT_IND);
}

// The active side opens the negotiation with its options request. The pause comes before the timer
// is started, so it does not use up any of the phase timeout.
void YSSHandshakeC::Action_HL_RunSubAutomata_Negotiation_Active() {
    channel_.negotiationState_ = NEGOTIATION_STATE_START;
    SleepMs(100);
    channel_.StartTimer(channel_.local_.PhaseTimeoutSeconds * kSecond);
    channel_.SetInternalNegotiationEvent(NEGOTIATION_EVENT_SEND_OPTIONS_REQ);
}

// Raises no event: this side waits for the peer's options request, and the timer bounds that wait.
void YSSHandshakeC::Action_HL_RunSubAutomata_Negotiation_Passive() {
    channel_.negotiationState_ = NEGOTIATION_STATE_START;
    channel_.StartTimer(channel_.local_.PhaseTimeoutSeconds * kSecond);
}

// Without encryption the key exchange is skipped through EVENT_NEXT. Otherwise role 1, the client,
// takes the active part and the other side the passive one.
void YSSHandshakeC::Action_HL_NegotiationOK() {
    if (channel_.local_.EncryptData == 0) channel_.SetInternalEvent(EVENT_NEXT);
    else
        channel_.SetInternalEvent(channel_.role_ == 1 ? EVENT_BEGIN_EXCHANGE_PKEY_ACTIVE
                                                      : EVENT_BEGIN_EXCHANGE_PKEY_PASSIVE);
}

void YSSHandshakeC::Action_LL_Connecting_Default() {
    DebugPrintLevelMask(4, TRACE_MASK_YSS, "Action_LL_Connecting_Default\n");
}

void YSSHandshakeC::Action_LL_Connecting_SendConnectIndication() {
    SleepMs(100);
    DebugPrintLevelMask(4, TRACE_MASK_YSS, "Action_LL_Connecting_SendConnectIndication(void) : random :%x\n",
                        ownRandomValue_);
    if (!channel_.lower_.SendValueFrame(YFC_CONNECTCIND, ownRandomValue_)) {
        channel_.SendFailed();
        return;
    }
    // The peer's indication may have been stored before this side was ready to use it. Raising the
    // receive event now replays it, since the peer need not send it a second time.
    if (earlyConnectInd_) {
        channel_.SetInternalConnectingEvent(CONNECTING_EVENT_RECEIVE_CONNECT_IND);
        DebugPrintLevelMask(3, TRACE_MASK_YSS, "Early connect_ind received\n");
    }
}

// Sends the own random value as well as using the peer's, because the peer can compute the session
// id and its role only when it knows both numbers.
void YSSHandshakeC::Action_LL_Connecting_AnswerConnectIndication() {
    Action_LL_Connecting_SendConnectIndication();
    Action_LL_Connecting_SetSessionId();
}

void YSSHandshakeC::Action_LL_Connecting_SetSessionId() {
    // The sum is the same whichever side adds it, so both reach one id without sending it first.
    // It wraps at 32 bits: ffffffff + 2 gives 1 on both sides.
    sessionId_ = ownRandomValue_ + remoteRandomValue_;
    DebugPrintLevelMask(4, TRACE_MASK_YSS, "SESSIONID : %x + %x = %x sizeof(SESSIONID)=%d ", ownRandomValue_,
                        remoteRandomValue_, sessionId_, 4);
    channel_.SetInternalConnectingEvent(CONNECTING_EVENT_NEXT_CONNECTING_STATE);
}

// Both sides compare the same two numbers from opposite ends, so they settle on different roles
// without a further message. With 9 here and 4 at the peer, this side becomes the server (role 2)
// and the peer the client (role 1). Equal numbers decide nothing and lead to a new draw.
void YSSHandshakeC::Action_LL_Connecting_CheckRole() {
    DebugPrintLevelMask(4, TRACE_MASK_YSS, "Comparing : %x  %x ", ownRandomValue_, remoteRandomValue_);
    if (ownRandomValue_ > remoteRandomValue_) {
        channel_.role_ = 2;
        // The server waits for the client's request, but not for ever.
        connectRetriesLeft_ = static_cast<int32_t>(channel_.local_.ConnectLimit);
        channel_.StartTimer(channel_.local_.ConnectTimeoutSeconds * kSecond);
        channel_.SetInternalConnectingEvent(CONNECTING_EVENT_GOTO_WAIT_FOR_CONNECT_REQ);
        DebugPrintLevelMask(4, TRACE_MASK_YSS, "(%x) 1 Role=SERVER\n", ownRandomValue_);
        return;
    }
    if (ownRandomValue_ < remoteRandomValue_) {
        DebugPrintLevelMask(4, TRACE_MASK_YSS, "(%x) 2 Role=CLIENT\n", ownRandomValue_);
        channel_.role_ = 1;
        // The indication timer ends here; Action_LL_Connecting_SendConnectReq starts the longer
        // one for the confirmation.
        channel_.StopTimer();
        channel_.SetInternalConnectingEvent(CONNECTING_EVENT_SEND_CONNECT_REQ);
        return;
    }
    DebugPrintLevelMask(4, TRACE_MASK_YSS, "Random numbers equal\n");
    // The counter starts at 3 and is compared before it drops: the first tie sees 3, the second 2,
    // and the third sees 1 and ends the run.
    if (tieRetriesLeft_-- < 2) {
        channel_.SetLastError(YSSE_CONNECT_ERROR,
                              "the connect random values of both sides were equal three times in a row");
        channel_.SetInternalEvent(EVENT_ERROR);
        return;
    }
    // A fresh draw: only the peer's next indication may answer it.
    earlyConnectInd_ = 0;
    ownRandomValue_ = channel_.DrawRandomValue();
    // The new draw is a new attempt, so it gets the full number of timeouts again.
    connectRetriesLeft_ = static_cast<int32_t>(channel_.local_.ConnectLimit);
    channel_.StartTimer(channel_.local_.ConnectTimeoutSeconds * kSecond);
    channel_.SetInternalConnectingEvent(CONNECTING_EVENT_SEND_CONNECT_IND);
}

// Success raises no event: the run goes on when the confirmation arrives or the timer expires.
void YSSHandshakeC::Action_LL_Connecting_SendConnectReq() {
    if (channel_.lower_.SendValueFrame(YFC_CONNECTREQ, sessionId_)) {
        channel_.StartTimer(kConnectConfTimeoutMs);
        return;
    }
    channel_.SendFailed(YSSE_CONNECT_ERROR);
}

// Takes a connect request that arrives before the role was settled. It makes sense only if this
// side has the larger random value and so is the server; otherwise the request is ignored. The
// session id must already be computed, because the check that follows compares against it.
void YSSHandshakeC::Action_LL_Connecting_EarlyConnectReq() {
    if (ownRandomValue_ <= remoteRandomValue_) return;
    channel_.role_ = 2;
    channel_.StopTimer();
    Action_LL_Connecting_CheckSessionId();
}

// Server side: the id in the client's request must equal the own sum. A difference means that the
// two sides worked with different pairs of random values, for example after one of them drew
// again, and the client is refused.
void YSSHandshakeC::Action_LL_Connecting_CheckSessionId() {
    if (remoteSessionId_ == sessionId_) {
        channel_.SetInternalConnectingEvent(CONNECTING_EVENT_SEND_CONNECT_CONF);
        return;
    }
    DebugPrintLevelMask(4, TRACE_MASK_YSS, "INVALID SESSION ID: %x != %x\n", remoteSessionId_, sessionId_);
    channel_.SetLastError(YSSE_CONNECT_ERROR, StringC::Format("the client asked for session %x, not %x: the connect "
                                                     "indications were mixed up",
                                                     remoteSessionId_, sessionId_));
    channel_.SetInternalConnectingEvent(CONNECTING_EVENT_SEND_DISCONNECT_REQ);
}

void YSSHandshakeC::Action_LL_Connecting_SendConnectConf() {
    if (!channel_.lower_.SendValueFrame(YFC_CONNECTCONF, sessionId_)) {
        channel_.SendFailed();
        return;
    }
    channel_.SetInternalConnectingEvent(CONNECTING_EVENT_NEXT_CONNECTING_STATE);
}

// Client side counterpart of Action_LL_Connecting_CheckSessionId. The timer is stopped first, so
// the wait cannot expire while the answer is being judged.
void YSSHandshakeC::Action_LL_Connecting_HandleConnectConf() {
    channel_.StopTimer();
    // The server must confirm the session id the client computed.
    if (confirmedSessionId_ != sessionId_) {
        DebugPrintLevelMask(4, TRACE_MASK_YSS, "INVALID SESSION ID: %x != %x\n", confirmedSessionId_, sessionId_);
        channel_.SetLastError(YSSE_CONNECT_ERROR,
                              StringC::Format("the server confirmed session %x, not %x: the connect "
                                              "indications were mixed up",
                                              confirmedSessionId_, sessionId_));
        channel_.SetInternalConnectingEvent(CONNECTING_EVENT_SEND_DISCONNECT_REQ);
        return;
    }
    channel_.SetInternalConnectingEvent(CONNECTING_EVENT_NEXT_CONNECTING_STATE);
}

// Ends the connect phase and hands over to the negotiation: the client takes the active part, the
// server the passive one. A role that is neither 1 nor 2 raises no event.
void YSSHandshakeC::Action_LL_SetHLEvent_OK() {
    channel_.StopTimer();
    if (channel_.role_ == 1) channel_.SetInternalEvent(EVENT_BEGIN_NEGOTIATION_ACTIVE);
    else if (channel_.role_ == 2) channel_.SetInternalEvent(EVENT_BEGIN_NEGOTIATION_PASSIVE);
}

void YSSHandshakeC::Action_LL_SetHLEvent_Error() { channel_.SetInternalEvent(EVENT_ERROR); }

// The peer is told the error recorded by the failed check. EVENT_ERROR follows whether or not the
// refusal could be sent, so the run ends in both cases.
void YSSHandshakeC::Action_LL_Connecting_SendDisconnectReq() {
    if (!channel_.SendRefusal(channel_.lastError_)) channel_.SendFailed(channel_.lastError_);
    channel_.SetInternalEvent(EVENT_ERROR);
}

void YSSHandshakeC::Action_LL_Connecting_HandleDisconnectReq() { channel_.SetInternalEvent(EVENT_ERROR); }

// Spends one timeout of the budget and sends the indication again while there is another left.
// With ConnectLimit 3 the first two timeouts (3 to 2, 2 to 1) resend and the third (1 to 0)
// reports the error, so the indication goes out three times in all.
void YSSHandshakeC::Action_LL_Connecting_HandleTimeout() {
    DebugPrintLevelMask(4, TRACE_MASK_YSS, "Action_LL_Connecting_HandleTimeout(void)\n");
    channel_.StopTimer();
    // A timeout that comes after the budget is spent is ignored, so the error is not reported
    // twice.
    if (connectRetriesLeft_ < 1) return;
    if (connectRetriesLeft_-- > 1) {
        DebugPrintLevelMask(4, TRACE_MASK_YSS, "Timeout -> channel_.SetInternalConnectingEvent()\n");
        channel_.StartTimer(channel_.local_.ConnectTimeoutSeconds * kSecond);
        const uint32_t state = channel_.connectingState_;
        // The indication is repeated only while waiting for the peer's indication or request. In
        // other states the timer merely runs again.
        if (state == CONNECTING_STATE_WAIT_FOR_CONNECTIND || state == CONNECTING_STATE_WAIT_FOR_CONNECTREQ)
            channel_.SetInternalConnectingEvent(CONNECTING_EVENT_SEND_CONNECT_IND);
        return;
    }
    channel_.SetLastError(YSSE_COMMUNICATION_ERROR,
                 StringC::Format("the peer did not answer %u connect attempts, %u s apart: it does not run the "
                                 "secure channel, or the connection does not reach it",
                                 channel_.local_.ConnectLimit, channel_.local_.ConnectTimeoutSeconds));
    channel_.SetInternalConnectingEvent(CONNECTING_EVENT_ERROR);
}

void YSSHandshakeC::Action_LL_Connecting_TimeoutError() {
    // The limit is kept in milliseconds and reported in seconds: 60000 / 1000 gives 60.
    channel_.SetTimeoutError("connecting", kConnectConfTimeoutMs / kSecond);
    channel_.SetInternalConnectingEvent(CONNECTING_EVENT_ERROR);
}

void YSSHandshakeC::Action_LL_Negotiation_Default() {
    DebugPrintLevelMask(4, TRACE_MASK_YSS, "Action_LL_Negotiation_Default\n");
}

// Offers the own data size and parameters word. No event follows a successful send, as the peer's
// answer or the phase timer moves the run on.
void YSSHandshakeC::Action_LL_Negotiation_SendOptionsReq() {
    YSSOptionsReqFrameC frame;
    frame.MaxDataSize().Set(channel_.local_.MaxDataSize);
    frame.ParametersWord().Set(channel_.local_.GetParametersWord());
    if (!channel_.lower_.SendFrame(frame)) channel_.SendFailed();
}

void YSSHandshakeC::Action_LL_Negotiation_CheckOptions() {
    const bool fit =
        YSSParametersC::IsCompatible(channel_.remote_, channel_.local_) == 1 && channel_.local_.PeerMaxDataSize != 0;
    // A side that asked for high security does not let the peer talk it away.
    const bool downgrade = localWantsHighSecurity_ == 1 && channel_.remote_.HighSecurity != 1;
    // The data size must lie between 1 and the receive buffer size: with a buffer of 4096, 4096
    // passes while 0 and 4097 are refused.
    if (!fit || downgrade || channel_.local_.MaxDataSize == 0 ||
        channel_.local_.MaxDataSize > channel_.local_.ReceiveBufferSize) {
        channel_.SetInternalNegotiationEvent(NEGOTIATION_EVENT_SEND_DISCONNECT_REQ);
        return;
    }
    // High security holds only when both sides have it. The result is written to both parameter
    // sets, because Action_LL_Negotiation_SendOptionsOK and the key exchange read the agreed value
    // from local_.
    channel_.local_.HighSecurity = channel_.remote_.HighSecurity =
        (channel_.local_.HighSecurity == 1 && channel_.remote_.HighSecurity == 1) ? 1 : 0;
    channel_.SetInternalNegotiationEvent(NEGOTIATION_EVENT_SEND_OPTIONS_OK);
}

// The agreed security level picks the frame: with high security the extended answer also carries
// the parameters word, without it a plain value frame carries the data size alone.
void YSSHandshakeC::Action_LL_Negotiation_SendOptionsOK() {
    bool sent = false;
    if (channel_.local_.HighSecurity) {
        YSSOptionsOkExFrameC frame;
        frame.MaxDataSize().Set(channel_.local_.MaxDataSize);
        frame.ParametersWord().Set(channel_.local_.GetParametersWord());
        sent = channel_.lower_.SendFrame(frame);
    } else {
        sent = channel_.lower_.SendValueFrame(YFC_OPTIONSOK, channel_.local_.MaxDataSize);
    }
    if (!sent) {
        channel_.SendFailed();
        return;
    }
    channel_.SetInternalNegotiationEvent(NEGOTIATION_EVENT_NEXT_NEGOTIATION_STATE);
}

void YSSHandshakeC::Action_LL_Negotiation_SetNextState() {
    channel_.SetInternalNegotiationEvent(NEGOTIATION_EVENT_NEXT_NEGOTIATION_STATE);
}

void YSSHandshakeC::Action_LL_Negotiation_SendDisconnectReq() {
    channel_.SetLastError(YSSE_INVALID_OPTIONS,
                          "the peer's options do not fit this side's (security level, data sizes or "
                          "options): both sides must be set up alike");
    // The disconnect reason is the error code less one, as in the disconnects of the key exchange.
    // If SendDisconnect returns false, no event is raised here.
    if (!channel_.SendDisconnect(YSSE_INVALID_OPTIONS - 1)) return;
    channel_.SetInternalNegotiationEvent(NEGOTIATION_EVENT_ERROR);
}

void YSSHandshakeC::Action_LL_Negotiation_SetHLEvent_OK() {
    channel_.StopTimer();
    // The wish recorded at the start is tested again before the phase is accepted, so an answer
    // without high security cannot lower the level this side asked for.
    if (localWantsHighSecurity_ == 1 && channel_.remote_.HighSecurity != 1) {
        DebugPrintLevelMask(1, TRACE_MASK_YSS, "YSS: the peer refused high security\n");
        channel_.SetLastError(YSSE_INVALID_OPTIONS, "the peer does not use high security, which this side asks for");
        if (channel_.SendDisconnect(YSSE_INVALID_OPTIONS - 1))
            channel_.SetInternalNegotiationEvent(NEGOTIATION_EVENT_ERROR);
        return;
    }
    channel_.local_.HighSecurity = channel_.remote_.HighSecurity =
        (channel_.local_.HighSecurity == 1 && channel_.remote_.HighSecurity == 1) ? 1 : 0;
    const bool optionFree = channel_.local_.AllowsOption == 0 && channel_.local_.RequiresOption == 0 &&
                            channel_.remote_.AllowsOption == 0 && channel_.remote_.RequiresOption == 0;
    // EncryptData may be 0 or 1, and neither side may allow or require the extra option; anything
    // else is refused as unsupported.
    if (channel_.local_.EncryptData <= 1 && optionFree) {
        channel_.SetInternalEvent(EVENT_NEGOTIATION_OK);
    } else {
        channel_.SetLastError(YSSE_INVALID_OPTIONS, "an option was asked for that this channel does not support");
        channel_.SetInternalNegotiationEvent(NEGOTIATION_EVENT_ERROR);
    }
    if (channel_.local_.ModeByte == 1 && channel_.local_.EncryptData == 0) channel_.lower_.SwitchToRawStream();
}

void YSSHandshakeC::Action_LL_Negotiation_SetHLEvent_Error() { channel_.SetInternalEvent(EVENT_ERROR); }

void YSSHandshakeC::Action_LL_Negotiation_SetHLEvent_Error_From_Frame() { channel_.SetInternalEvent(EVENT_ERROR); }

void YSSHandshakeC::Action_LL_Negotiation_SetTimeout_Error() {
    channel_.SetTimeoutError("negotiating the options", channel_.local_.PhaseTimeoutSeconds);
    channel_.SetInternalNegotiationEvent(NEGOTIATION_EVENT_NEXT_NEGOTIATION_STATE);
}
