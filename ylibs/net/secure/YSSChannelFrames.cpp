// Received frames to the automata that wait for them, the end of a run,
// and the failures that end the handshake.

#include <cstring>
#include <string>

#include "foundation/Trace.h"
#include "net/secure/YSSChannelClass.h"
#include "net/secure/YSSConnectConfFrameC.h"
#include "net/secure/YSSConnectIndFrameC.h"
#include "net/secure/YSSConnectReqFrameC.h"
#include "net/secure/YSSDataPacketFrameC.h"
#include "net/secure/YSSDisconnectReqFrameC.h"
#include "net/secure/YSSFrameFactory.h"
#include "net/secure/YSSInitStringFrameC.h"
#include "net/secure/YSSKeyFrameC.h"
#include "net/secure/YSSOptionsOkExFrameC.h"
#include "net/secure/YSSOptionsOkFrameC.h"
#include "net/secure/YSSOptionsReqFrameC.h"
#include "net/secure/YSSRsaTest.h"
#include "net/secure/YSSRsaTestFrameC.h"
#include "net/secure/YSSSettings.h"
#include "net/transport/CommunicationBaseClass.h"

namespace {

// A failure waits at most this long for the transport to confirm its refusal frame.
constexpr uint32_t kRefusalWaitMs = 2000;

// Covers both roles. FrameExpected uses it to let data packets in while this side is still
// creating its session key.
bool InSessionKeyState(uint32_t state) {
    return state == STATE_CREATE_SESSION_KEY_ACTIVE || state == STATE_CREATE_SESSION_KEY_PASSIVE;
}

// An over-long text, or one with a NUL, is kept empty, which fails the test.
StringC TestText(const BinaryBufferC& bytes) {
    // The order of the tests matters: the length is checked first, so memchr scans a non-empty
    // range of at most YSS_RSA_TEST_TEXT_MAX bytes. A text of exactly that length is still
    // accepted.
    const unsigned length = bytes.Length();
    if (length == 0 || length > static_cast<unsigned>(YSS_RSA_TEST_TEXT_MAX) || std::memchr(bytes.Data(), 0, length))
        return StringC();
    // The received bytes carry no terminator, and StringC is built here from a C string, so
    // std::string supplies one. A NUL inside the text would cut it short at this point, which is
    // why such texts are turned away above.
    const std::string text(reinterpret_cast<const char*>(bytes.Data()), length);
    return StringC(text.c_str());
}

// LowerClosed calls this only for states from STATE_CONNECT to STATE_CREATE_SESSION_KEY_PASSIVE,
// so the default stands for the two session key states. A new handshake state needs its own case,
// or its failures are reported as session key trouble.
const char* HandshakePhase(uint32_t state) {
    switch (state) {
    case STATE_CONNECT: return "connecting";
    case STATE_NEGOTIATION_ACTIVE:
    case STATE_NEGOTIATION_PASSIVE: return "negotiating the options";
    case STATE_EXCHANGE_PUBLIC_KEY_ACTIVE:
    case STATE_EXCHANGE_PUBLIC_KEY_PASSIVE: return "exchanging the public keys";
    default: return "creating the session key";
    }
}

// Why the peer ended the handshake, in words the user can act on.
StringC PeerRefusal(uint32_t code) {
    // YSSE_INVALID_CERTYFICATE and unknown reasons never get here, because HandleDisconnectReq
    // words those itself. The default therefore serves what is left, such as YSSE_CONNECT_ERROR
    // from the connecting phase.
    switch (code) {
    case YSSE_DISCONNECT: return "the peer ended the handshake without giving a reason";
    case YSSE_INVALID_OPTIONS:
        return "the peer refused this side's options (security level, data sizes or options): both sides must be "
               "set up alike";
    case YSSE_INVALID_RSA_KEY: return "this side failed the peer's RSA test of its key";
    case YSSE_INVALID_SEED:
        return StringC("the peer refused this side's initialisation string: the two sides use different frame keys (") +
               YSS_FRAME_KEY_VARIABLE + "), or their clocks differ too much";
    case YSSE_INVALID_STREAM_KEY:
        return StringC("the peer's stream key test failed: the two sides use different initial stream keys (") +
               YSS_STREAM_KEY_VARIABLE + ")";
    case YSSE_INVALID_CRC: return "the peer received a damaged frame";
    default: return "the peer refused the session: its connect indications were damaged or mixed up";
    }
}

}  // namespace

// A frame acts only in the state that waits for it.
bool YSSChannelClass::FrameExpected(uint8_t code) const {
    // The main state is read once, so every test in one call sees the same value. Past the
    // connecting phase, a handshake frame must also match the state of the automaton that runs its
    // phase. YFC_DISCONNECTREQ is not listed and yields false; HandleDisconnectReq makes its own
    // state check.
    const uint32_t hl = hlState_;
    switch (code) {
    // The peer may open first, so its indication is also accepted before this side has left
    // STATE_START.
    case YFC_CONNECTCIND: return hl == STATE_START || hl == STATE_CONNECT;
    case YFC_CONNECTREQ:
    case YFC_CONNECTCONF: return hl == STATE_CONNECT;
    case YFC_OPTIONSREQ: return hl == STATE_NEGOTIATION_PASSIVE && negotiationState_ == NEGOTIATION_STATE_START;
    case YFC_OPTIONSOK:
    case YFC_OPTIONSOK_EX:
        return hl == STATE_NEGOTIATION_ACTIVE && negotiationState_ == NEGOTIATION_STATE_SEND_OPTIONS_REQ;
    case YFC_RSAREQ: return hl == STATE_EXCHANGE_PUBLIC_KEY_PASSIVE && exchangePKeyState_ == EXCHANGE_PKEY_STATE_START;
    case YFC_RSACONF:
        return hl == STATE_EXCHANGE_PUBLIC_KEY_ACTIVE && exchangePKeyState_ == EXCHANGE_PKEY_STATE_SEND_RSA_REQ;
    case YFC_RSATEST:
        // The test runs both ways under one frame code: the passive side takes it after sending
        // its key, the active side after sending its own test. Only the passive side then waits
        // for YFC_RSATESTOK.
        return (hl == STATE_EXCHANGE_PUBLIC_KEY_PASSIVE && exchangePKeyState_ == EXCHANGE_PKEY_STATE_SEND_RSA_CONF) ||
               (hl == STATE_EXCHANGE_PUBLIC_KEY_ACTIVE &&
                exchangePKeyState_ == EXCHANGE_PKEY_STATE_SEND_RSA_TEST_CLIENT);
    case YFC_RSATESTOK:
        return hl == STATE_EXCHANGE_PUBLIC_KEY_PASSIVE &&
               exchangePKeyState_ == EXCHANGE_PKEY_STATE_SEND_RSA_TEST_SERVER;
    case YFC_STREAMREQ: return hl == STATE_CREATE_SESSION_KEY_PASSIVE && createSKeyState_ == CREATE_SKEY_STATE_START;
    case YFC_STREAMCONF:
        return hl == STATE_CREATE_SESSION_KEY_ACTIVE && createSKeyState_ == CREATE_SKEY_STATE_SEND_STREAM_REQ;
    case YFC_STREAMTEST:
        // The passive side takes a test in two states, so it can still accept another one after
        // sending its own. The active side waits in a single state in which either a test or
        // YFC_STREAMTESTOK may arrive.
        return (hl == STATE_CREATE_SESSION_KEY_ACTIVE &&
                createSKeyState_ == CREATE_SKEY_STATE_SEND_STREAM_TEST_CLIENT) ||
               (hl == STATE_CREATE_SESSION_KEY_PASSIVE &&
                (createSKeyState_ == CREATE_SKEY_STATE_SEND_STREAM_CONF ||
                 createSKeyState_ == CREATE_SKEY_STATE_SEND_STREAM_TEST_SERVER));
    case YFC_STREAMTESTOK:
        return hl == STATE_CREATE_SESSION_KEY_ACTIVE && createSKeyState_ == CREATE_SKEY_STATE_SEND_STREAM_TEST_CLIENT;
    // Data before the own opening can only follow the peer's opening.
    case YFC_DATAPACKET: return hl == STATE_READY_FOR_TRANSPORT || InSessionKeyState(hl);
    default: return false;
    }
}

void YSSChannelClass::RaiseBadCRC(uint8_t code) {
    // The error is recorded before the event is queued, because steps that follow a failure, such
    // as SendDisconnect, read lastError_.
    SetLastError(YSSE_INVALID_CRC, StringC("a received ") + YSSFrameName(code) +
                                       " failed its checksum: it was damaged on the way, or the two sides use "
                                       "different frame keys (" + YSS_FRAME_KEY_VARIABLE + ")");
    switch (code) {
    // Only a damaged connect indication asks the connecting automaton to send a disconnect
    // request; the other connecting frames raise its plain error event. Frames of the later phases
    // go to the main automaton through the default.
    case YFC_CONNECTCIND: SetInternalConnectingEvent(CONNECTING_EVENT_SEND_DISCONNECT_REQ); break;
    case YFC_CONNECTREQ:
    case YFC_CONNECTCONF: SetInternalConnectingEvent(CONNECTING_EVENT_ERROR); break;
    case YFC_DISCONNECTREQ:
        // The connecting automaton gets the error only while its phase runs; in any other state
        // the main automaton must handle it.
        if (hlState_ == STATE_CONNECT) SetInternalConnectingEvent(CONNECTING_EVENT_ERROR);
        else SetInternalEvent(EVENT_ERROR);
        break;
    default: SetInternalEvent(EVENT_ERROR); break;
    }
}

// Each case stores what the frame carries before it raises the event, so the automaton finds the
// data when it takes its step. The casts are unchecked and rely on Code() matching the frame's
// class. Apart from the connect indication no state is tested here, so FrameExpected has to be
// asked first.
void YSSChannelClass::ApplyFrame(YSSFrameC& frame) {
    switch (frame.Code()) {
    case YFC_CONNECTCIND:
        handshake_.ConnectIndReceived(static_cast<YSSConnectIndFrameC&>(frame).RandomValue().Get());
        // In STATE_START the random value is only handed to the handshake; there is no connecting
        // phase yet to take an event.
        if (hlState_ == STATE_CONNECT) SetInternalConnectingEvent(CONNECTING_EVENT_RECEIVE_CONNECT_IND);
        break;
    case YFC_CONNECTREQ:
        handshake_.ConnectReqReceived(static_cast<YSSConnectReqFrameC&>(frame).SessionId().Get());
        SetInternalConnectingEvent(CONNECTING_EVENT_RECEIVE_CONNECT_REQ);
        break;
    case YFC_CONNECTCONF:
        handshake_.ConnectConfReceived(static_cast<YSSConnectConfFrameC&>(frame).SessionId().Get());
        SetInternalConnectingEvent(CONNECTING_EVENT_RECEIVE_CONNECT_CONF);
        break;
    case YFC_OPTIONSREQ: {
        auto& options = static_cast<YSSOptionsReqFrameC&>(frame);
        remote_.SetParametersWord(options.ParametersWord().Get());
        DebugPrintLevelMask(1, TRACE_MASK_YSS, "rec: YFC_OPTIONSREQ %d\n", remote_.HighSecurity);
        DebugPrintLevelMask(1, TRACE_MASK_YSS, "local: %d\n", local_.HighSecurity);
        // The peer's size limit is kept in both parameter sets, while its parameters word goes
        // into remote_ alone.
        local_.PeerMaxDataSize = remote_.PeerMaxDataSize = options.MaxDataSize().Get();
        SetInternalNegotiationEvent(NEGOTIATION_EVENT_RECEIVE_OPTIONS_REQ);
        break;
    }
    case YFC_OPTIONSOK:
        DebugPrintLevelMask(1, TRACE_MASK_YSS, "YFC_OPTIONSOK\n");
        local_.PeerMaxDataSize = remote_.PeerMaxDataSize = static_cast<YSSOptionsOkFrameC&>(frame).MaxDataSize().Get();
        // This answer brings no parameters word, so high security is switched off for both sides.
        // YFC_OPTIONSOK_EX brings the word and leaves local_.HighSecurity as it was; both answers
        // raise the same event.
        local_.HighSecurity = remote_.HighSecurity = 0;
        SetInternalNegotiationEvent(NEGOTIATION_EVENT_RECEIVE_OPTIONS_OK);
        break;
    case YFC_OPTIONSOK_EX: {
        DebugPrintLevelMask(1, TRACE_MASK_YSS, "YFC_OPTIONSOK_EX\n");
        auto& options = static_cast<YSSOptionsOkExFrameC&>(frame);
        local_.PeerMaxDataSize = remote_.PeerMaxDataSize = options.MaxDataSize().Get();
        remote_.SetParametersWord(options.ParametersWord().Get());
        SetInternalNegotiationEvent(NEGOTIATION_EVENT_RECEIVE_OPTIONS_OK);
        break;
    }
    case YFC_RSAREQ:
    case YFC_RSACONF: {
        // Request and confirmation share one frame layout, so the key is stored the same way and
        // only the event depends on the code.
        keys_.RemoteKeyReceived(ArrayBytes(static_cast<YSSKeyFrameC&>(frame).PublicKey()));
        SetInternalExchangePKeyEvent(frame.Code() == YFC_RSAREQ ? EXCHANGE_PKEY_EVENT_RECEIVE_RSA_REQ
                                                                : EXCHANGE_PKEY_EVENT_RECEIVE_RSA_CONF);
        break;
    }
    case YFC_RSATEST: {
        const BinaryBufferC bytes = ArrayBytes(static_cast<YSSRsaTestFrameC&>(frame).TestText());
        // The event follows even when TestText returns an empty string, so an unusable text is
        // handled as a failed test and not as a lost frame.
        keys_.RsaTestReceived(TestText(bytes));
        SetInternalExchangePKeyEvent(EXCHANGE_PKEY_EVENT_RECEIVE_RSA_TEST);
        break;
    }
    case YFC_RSATESTOK: SetInternalExchangePKeyEvent(EXCHANGE_PKEY_EVENT_RECEIVE_RSA_OK); break;
    case YFC_STREAMREQ:
    case YFC_STREAMCONF:
        keys_.InitStringReceived(ArrayBytes(static_cast<YSSInitStringFrameC&>(frame).InitString()));
        SetInternalCreateSKeyEvent(frame.Code() == YFC_STREAMREQ ? CREATE_SKEY_EVENT_RECEIVE_STREAM_REQ
                                                                 : CREATE_SKEY_EVENT_RECEIVE_STREAM_CONF);
        break;
    case YFC_STREAMTEST:
        keys_.HandleStreamTest(frame);
        SetInternalCreateSKeyEvent(CREATE_SKEY_EVENT_RECEIVE_STREAM_TEST);
        break;
    case YFC_STREAMTESTOK: SetInternalCreateSKeyEvent(CREATE_SKEY_EVENT_RECEIVE_STREAM_TEST_OK); break;
    case YFC_DATAPACKET: {
        // The payload is held in a named buffer so that the pointer stays valid until
        // HandleDataPacket returns. Data raises no automaton event here.
        const BinaryBufferC payload = ArrayBytes(static_cast<YSSDataPacketFrameC&>(frame).Data());
        data_.HandleDataPacket(payload.Data(), payload.Length());
        break;
    }
    default: break;
    }
}

// The reason counts only with a sound checksum, and only while a handshake phase runs.
void YSSChannelClass::HandleDisconnectReq(YSSFrameC& frame) {
    // The range tests here and below depend on the order of the state values: connecting,
    // negotiation, public keys, session key. Outside that range the frame is dropped and
    // lastError_ stays untouched.
    const uint32_t hl = hlState_;
    if (hl < STATE_CONNECT || hl > STATE_CREATE_SESSION_KEY_PASSIVE) return;
    const uint32_t reason = static_cast<YSSDisconnectReqFrameC&>(frame).Reason().Get();
    // Example: reason 8 maps to YSSE_UKNOWN. In STATE_CONNECT it becomes YSSE_CONNECT_ERROR and
    // gets the default text of PeerRefusal; in a later phase it is recorded as YSSE_DISCONNECT
    // with "reason 8, unknown here".
    uint32_t code = DisconnectReasonToError(static_cast<int32_t>(reason));
    // The connecting phase sends its own code, so its 8 (a wrong session id) is no unknown reason.
    if (code == YSSE_UKNOWN && hl == STATE_CONNECT && reason == YSSE_CONNECT_ERROR) code = YSSE_CONNECT_ERROR;
    if (code == YSSE_UKNOWN) {
        SetLastError(YSSE_DISCONNECT,
                     StringC::Format("the peer ended the handshake with reason %u, unknown here", reason));
    } else if (code == YSSE_INVALID_CERTYFICATE) {
        // The fingerprint of this side's own key goes into the text so that the user can tell
        // which key the peer has to be given.
        BinaryBufferC own;
        keys_.OwnPublicKey(own);
        SetLastError(code, "the peer does not trust this side's public key (SHA-256 " + YSSKeyFingerprint(own) +
                               "): the peer must be given this key to trust (its " + YSS_PEER_KEY_VARIABLE + ")");
    } else {
        SetLastError(code, PeerRefusal(code));
    }
    // The event goes to the automaton whose phase is running, as the others are not waiting for
    // it.
    if (hl == STATE_CONNECT) SetInternalConnectingEvent(CONNECTING_EVENT_RECEIVE_DISCONNECT_REQ);
    else if (hl <= STATE_NEGOTIATION_PASSIVE) SetInternalNegotiationEvent(NEGOTIATION_EVENT_RECEIVE_DISCONNECT_REQ);
    else if (hl <= STATE_EXCHANGE_PUBLIC_KEY_PASSIVE)
        SetInternalExchangePKeyEvent(EXCHANGE_PKEY_EVENT_RECEIVE_DISCONNECT_REQ);
    else SetInternalCreateSKeyEvent(CREATE_SKEY_EVENT_RECEIVE_DISCONNECT_REQ);
}

void YSSChannelClass::DataConfReceived(uint32_t handle) {
    // A confirmation can mean three things, told apart in this order: the refusal frame has left,
    // a frame of the protocol itself has left, or a user packet has left. Only the last one is
    // passed up as CH_DATA_CONF, with its handle.
    if (handle == kRefusalHandle && refusalUnconfirmed_) {
        RefusalConfirmed();
        return;
    }
    if (handle == 0xFFFFFFFFu || hlState_ != STATE_READY_FOR_TRANSPORT) {
        FrameSent();
        return;
    }
    SignalEvent_Export(CH_DATA_CONF, handle);
    // The transport has made room: a refused packet goes again.
    if (data_.RetryQueued()) SetInternalEvent(EVENT_USER_SEND_RETRY);
}

// The transport closed: the user learns it, and a new Open starts from scratch.
void YSSChannelClass::LowerClosed() {
    const uint32_t hl = hlState_;
    // A reason already recorded is more exact than the bare close, so the text is set only while
    // lastError_ is still YSSE_UKNOWN.
    if (hl >= STATE_CONNECT && hl <= STATE_CREATE_SESSION_KEY_PASSIVE && lastError_ == YSSE_UKNOWN)
        SetLastError(YSSE_DISCONNECT, StringC("the connection closed while ") + HandshakePhase(hl) +
                                          ", without a reason from the peer: see the peer's log");
    // A failure that waited for its refusal frame is told before the close.
    if (hl == STATE_END_ERROR && refusalUnconfirmed_) ReportResult(1);
    // The queue must be emptied before CH_CLOSED is signalled; emptying it afterwards could throw
    // away data the user had queued for the next opening.
    data_.DropUserQueue();
    ResetSession();
    // Told last: what the user sends from now on waits for the next opening.
    SignalEvent_Export(CH_CLOSED, 0);
}

void YSSChannelClass::SendFailed(uint32_t code) {
    // A refusal that cannot go out keeps the reason it was to carry.
    if (code != lastError_ || lastErrorText_.IsNull())
        SetLastError(code, "a handshake frame could not be handed to the transport: the connection is lost");
    // The transport is closed at once, without the wait for a confirmation that other failures may
    // need, since the frame could not be handed over.
    CloseTransport();
    SetInternalEvent(EVENT_ERROR);
}

// A YFC_DISCONNECTREQ that the transport confirms, so that the failure closes
// the transport only once the frame has left.
bool YSSChannelClass::SendRefusal(uint32_t reason) {
    // The flag is set only when the transport has accepted the frame. Otherwise the failure would
    // wait for a confirmation that cannot come.
    if (!lower_.SendValueFrame(YFC_DISCONNECTREQ, reason, kRefusalHandle)) return false;
    refusalUnconfirmed_ = true;
    return true;
}

bool YSSChannelClass::SendDisconnect(uint32_t reason) {
    if (SendRefusal(reason)) return true;
    // Passing lastError_ back makes the codes equal in SendFailed, so an existing text survives.
    // On false the transport is already closed and EVENT_ERROR queued, so the caller need not
    // raise the failure again.
    SendFailed(lastError_);
    return false;
}

// The transport took the refusal: a failure that waits for it ends now.
void YSSChannelClass::RefusalConfirmed() {
    if (!refusalUnconfirmed_) return;
    refusalUnconfirmed_ = false;
    // The confirmation may come before the main automaton reaches STATE_END_ERROR. Clearing the
    // flag is then enough, because Action_HL_SetExtEvent_Error finds nothing to wait for and
    // finishes directly.
    if (hlState_ != STATE_END_ERROR) return;
    // Ends the kRefusalWaitMs wait, which would otherwise still run out after the failure has been
    // reported.
    StopTimer();
    FinishFailure();
}

void YSSChannelClass::FinishFailure() {
    // The flag is cleared before the transport closes, because LowerClosed reports a result of its
    // own while it is set in STATE_END_ERROR, and the user would hear of one failure twice.
    refusalUnconfirmed_ = false;
    ReportResult(1);
    CloseTransport();
}

void YSSChannelClass::CloseTransport() {
    // Does nothing when no transport is set.
    if (CommunicationBaseClass* transport = Transport()) transport->Close();
}

void YSSChannelClass::Action_Nothing() {}

// The user hears of the failure, and the transport closes, once a refusal
// on its way has left (or after kRefusalWaitMs).
void YSSChannelClass::Action_HL_SetExtEvent_Error() {
    // The one timer serves both the handshake and this wait, so a phase timeout still running is
    // stopped first.
    StopTimer();
    if (refusalUnconfirmed_) StartTimer(kRefusalWaitMs);
    else FinishFailure();
    // EVENT_NEXT is queued in both cases, so the automaton moves on without waiting for the
    // confirmation; RefusalConfirmed, LowerClosed or the timer brings the result later.
    SetInternalEvent(EVENT_NEXT);
}
