/*
 * Turns the transport's events and bytes into handshake events and user data. While the channel is
 * framed, received bytes collect in incoming_, and each wake-up takes at most one frame from its
 * front: it is decoded, checked, removed, matched against the current state and then applied. A
 * handshake frame stores its fields before raising the event whose action reads them. Data
 * payloads and raw stream bytes are cut into pieces, deciphered once in arrival order and queued
 * for Receive, or held until the channel is ready. The stream ciphers and the handle list both
 * depend on that order.
 */
#include <algorithm>
#include <cstring>
#include <new>
#include <string>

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
#include "net/secure/YSSRsaTestFrameC.h"
#include "net/secure/YSSKeyFrameC.h"
#include "net/secure/YSSInitStringFrameC.h"
#include "net/secure/YSSRsaTest.h"
#include "net/secure/YSSSettings.h"
#include "net/secure/YSSStreamTestFrameC.h"

namespace {

// While more than this is buffered and the front frame is whole, lower data waits.
constexpr unsigned kIncomingLimit = 20000;
// With at least this much left after a frame, the next one is tried at once.
constexpr unsigned kMoreDataThreshold = 7;

bool InSessionKeyState(uint32_t state) {
    return state == STATE_CREATE_SESSION_KEY_ACTIVE || state == STATE_CREATE_SESSION_KEY_PASSIVE;
}

// An empty array is passed on as a null pointer with length 0, whatever GetData left in data.
BinaryBufferC ArrayBytes(const YMsgArrayClass& array) {
    const unsigned char* data = nullptr;
    unsigned length = 0;
    array.GetData(&data, &length);
    return BinaryBufferC(length > 0 ? data : nullptr, length);
}

// An over-long text, or one with a NUL, is kept empty, which fails the test.
StringC TestText(const BinaryBufferC& bytes) {
    const unsigned length = bytes.Length();
    // The text is rebuilt from a C string below, so a NUL inside would silently cut it: "12", NUL,
    // "34" would become "12".
    if (length == 0 || length > static_cast<unsigned>(YSS_RSA_TEST_TEXT_MAX) || std::memchr(bytes.Data(), 0, length))
        return StringC();
    // The received bytes carry no terminator; the std::string adds the one that c_str() needs.
    const std::string text(reinterpret_cast<const char*>(bytes.Data()), length);
    return StringC(text.c_str());
}

// LowerClosed asks only for states from connecting to session key creation, so the default stands
// for the two session key states.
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

void YSSChannelClass::ChannelAction() {
    DebugPrintLevelMask(4, TRACE_MASK_YSS, "(%p)ChannelAction(void)\n", static_cast<void*>(this));
    LowerEventC event;
    // The event is only peeked at, and each case decides when to drop it. That lets
    // Private_Receive and the close leave theirs queued for a later call.
    if (!lowerEvents_.Peek(event)) return;
    switch (event.code) {
    case CH_DATA_IND: Private_Receive(); break;
    case CH_DATA_CONF:
        lowerEvents_.DropOldest();
        DataConfReceived(event.parameter);
        break;
    case CH_CLOSED:
        if (TakeFrameBeforeClose()) break;  // the close stays queued behind the bytes
        lowerEvents_.DropOldest();
        LowerClosed();
        break;
    default: lowerEvents_.DropOldest(); break;
    }
}

void YSSChannelClass::Private_Receive() {
    // A whole frame at the front is handled first; an incomplete one may need more.
    if (onlyFrames_ && incoming_.Count() > kIncomingLimit && !frameNeedsMore_) return;
    lowerEvents_.DropOldest();
    DebugPrintLevelMask(4, TRACE_MASK_YSS, "(%p)CH_DATA_IND\n", static_cast<void*>(this));
    if (receiveBuffer_.Length() == 0 && !receiveBuffer_.Assign(nullptr, local_.ReceiveBufferSize)) return;
    // Goes in as the room in the buffer and comes back as the number of bytes received.
    uint32_t length = receiveBuffer_.Length();
    uint32_t handle = 0;
    if (!LowerReceive(receiveBuffer_.Data(), &length, &handle)) {
        DebugPrintLevelMask(1, TRACE_MASK_YSS, "Private_Receive() - fail\n");
        return;
    }
    if (onlyFrames_) {
        // The bytes already sit in receiveBuffer_, so the transport's buffer can be released
        // before they are parsed.
        if (handle != 0) LowerConfirm(handle);
        incoming_.Write(receiveBuffer_.Data(), length, 0);
        // A partial frame at the front left the event cleared: new bytes set it again.
        incoming_.EventClass::Post();
        DebugPrintLevelMask(4, TRACE_MASK_YSS, "( %p )##### IncomingDataBuffer : size %u\n", static_cast<void*>(this),
                            incoming_.Count());
        return;
    }
    if (incoming_.Count() > 0) DebugPrintLevelMask(4, TRACE_MASK_YSS, "IncomingDataBuffer->Count() > 0 && OnlyFrames == FALSE !!!\n");
    PassThrough(receiveBuffer_.Data(), length);
    if (handle != 0) LowerConfirm(handle);
}

// Raw stream bytes as pieces of at most MaxDataSize.
void YSSChannelClass::PassThrough(const uint8_t* data, uint32_t length) {
    // The lower bound of 1 keeps the loop moving when MaxDataSize is 0. With a size of 1000, 2500
    // bytes go out as pieces of 1000, 1000 and 500, each under a handle of its own; a length of 0
    // delivers nothing.
    const uint32_t piece = std::max<uint32_t>(local_.MaxDataSize, 1);
    for (uint32_t offset = 0; offset < length; offset += piece)
        DeliverPiece(data + offset, std::min(piece, length - offset), NextExportHandle());
}

void YSSChannelClass::IncomingDataAction() {
    DebugPrintLevelMask(4, TRACE_MASK_YSS, "( %p )IncomingDataAction()\n", static_cast<void*>(this));
    // A 0 means the buffered bytes lead nowhere for now, so the wake-up is cleared until
    // Private_Receive posts it again. After a frame, 7 or more bytes left post moreData_, while 6
    // do not.
    if (GetNextFrame() == 0) incoming_.EventClass::Clear();
    else if (incoming_.Count() >= kMoreDataThreshold) moreData_.Post();
}

void YSSChannelClass::MoreDataAction() {
    DebugPrintLevelMask(4, TRACE_MASK_YSS, "(%p)MoreDataAction()\n", static_cast<void*>(this));
    // Takes one frame and stays posted while another may follow. Working frame by frame lets the
    // thread see other events between two frames of a long burst.
    if (GetNextFrame() == 1 && incoming_.Count() >= kMoreDataThreshold) moreData_.Post();
    else moreData_.Clear();
}

// Returns 1 when a frame, or a block of raw bytes, was taken, even if the frame was then dropped
// as unexpected. Returns 0 when nothing is buffered, when the front frame is incomplete and when
// the stream had to be given up.
uint32_t YSSChannelClass::GetNextFrame() {
    DebugPrintLevelMask(4, TRACE_MASK_YSS, "(%p)YSSChannelClass::GetNextFrame(void)\n", static_cast<void*>(this));
    if (!onlyFrames_) return TakeBufferedStream();
    // Starts outside the byte range, so an empty buffer is not mistaken for frame code 0.
    int code = -1;
    incoming_.WithBytes([&code](const unsigned char* data, unsigned count) {
        if (count > 0) code = data[0];
        return 0;
    });
    if (code < 0) {
        frameNeedsMore_ = false;
        return 0;
    }
    // Frames follow one another with no marker to search for, so after an unknown code the next
    // frame cannot be found and the whole buffer goes.
    if (code >= YFC_COUNT) {
        DebugPrintLevelMask(4, TRACE_MASK_YSS, "YSSE_COMMUNICATION_ERROR\n");
        SetLastError(YSSE_COMMUNICATION_ERROR,
                     StringC::Format("a received frame has the unknown code %d: the peer does not speak this protocol", code));
        SetInternalEvent(EVENT_ERROR);
        DropIncoming();
        return 0;
    }
    return HandleFrame(static_cast<uint8_t>(code));
}

// Pass-through mode: whatever is buffered goes to the user.
uint32_t YSSChannelClass::TakeBufferedStream() {
    const unsigned count = incoming_.Count();
    if (count == 0) return 0;
    BinaryBufferC bytes(nullptr, count);
    const unsigned taken = incoming_.Read(bytes.Data(), count);
    DebugPrintLevelMask(4, TRACE_MASK_YSS, "GetNextFrame OnlyFrames == FALSE !\n");
    // Passes on the count that Read returned, not the one asked for, so no unfilled bytes reach
    // the user.
    PassThrough(bytes.Data(), taken);
    incoming_.EventClass::Clear();
    moreData_.Clear();
    return 1;
}

void YSSChannelClass::DropIncoming() {
    incoming_.Clear();
    moreData_.Clear();
    // No partial frame is left to wait for. If the flag stayed set, Private_Receive would ignore
    // its limit on buffered bytes.
    frameNeedsMore_ = false;
}

uint32_t YSSChannelClass::HandleFrame(uint8_t code) {
    DebugPrintLevelMask(4, TRACE_MASK_YSS, "( %p )%s\n", static_cast<void*>(this), YSSFrameName(code));
    std::unique_ptr<YSSFrameC> frame = CreateYSSFrame(code);
    if (!frame) return 0;
    // Decoding leaves the bytes in incoming_; they are removed only after the checksum holds. A
    // positive status asks for more bytes, a negative one is final, and 0 is a decoded frame.
    const int status = frame->DecodeFrom(incoming_);
    if (status > 0) {
        frameNeedsMore_ = true;  // the bytes stay for the next attempt
        return 0;
    }
    frameNeedsMore_ = false;
    if (status < 0) {
        // Undecodable, e.g. longer than a frame may be: the stream is lost.
        SetLastError(YSSE_COMMUNICATION_ERROR, StringC("a received ") + YSSFrameName(code) + " cannot be decoded");
        SetInternalEvent(EVENT_ERROR);
        DropIncoming();
        return 0;
    }
    // The key has to be in place before the check, because the checksum depends on it: two sides
    // with different frame keys fail here even on undamaged bytes.
    frame->SetKey(local_.Key);
    if (!frame->CheckCRC()) {
        if (code == YFC_DATAPACKET) DebugPrintLevelMask(4, TRACE_MASK_YSS, "YSSE_INVALID_CRC\n");
        RaiseBadCRC(code);
        DropIncoming();
        return 0;
    }
    // The frame leaves the buffer before it acts, so it cannot be handled twice.
    // TakeFrameBeforeClose also relies on the count going down.
    incoming_.Discard(frame->EncodedLength());
    // Disconnect requests are taken out before the state test, since FrameExpected has no case for
    // them and would drop them.
    if (code == YFC_DISCONNECTREQ) {
        HandleDisconnectReq(*frame);
        return 1;
    }
    // An unexpected frame is used up without an error: the handshake goes on, and the 1 lets the
    // frames behind it be read.
    if (!FrameExpected(code)) {
        DebugPrintLevelMask(2, TRACE_MASK_YSS, "YSS: %s dropped in %s\n", YSSFrameName(code), YSSHLStateName(hlState_));
        return 1;
    }
    ApplyFrame(*frame);
    return 1;
}

// A frame acts only in the state that waits for it.
bool YSSChannelClass::FrameExpected(uint8_t code) const {
    const uint32_t hl = hlState_;
    switch (code) {
    // The peer may announce itself before this side has begun to connect, so the start state
    // accepts it too; ApplyFrame then keeps the value and raises no event.
    case YFC_CONNECTCIND: return hl == STATE_START || hl == STATE_CONNECT;
    case YFC_CONNECTREQ:
    case YFC_CONNECTCONF: return hl == STATE_CONNECT;
    case YFC_OPTIONSREQ: return hl == STATE_NEGOTIATION_PASSIVE && negotiationState_ == NEGOTIATION_STATE_START;
    case YFC_OPTIONSOK:
    case YFC_OPTIONSOK_EX:
        return hl == STATE_NEGOTIATION_ACTIVE && negotiationState_ == NEGOTIATION_STATE_SEND_OPTIONS_REQ;
    // The sub-state makes a request count once. A second RSA request arriving after the automaton
    // has moved on is dropped and cannot replace the key already being checked.
    case YFC_RSAREQ: return hl == STATE_EXCHANGE_PUBLIC_KEY_PASSIVE && exchangePKeyState_ == EXCHANGE_PKEY_STATE_START;
    case YFC_RSACONF:
        return hl == STATE_EXCHANGE_PUBLIC_KEY_ACTIVE && exchangePKeyState_ == EXCHANGE_PKEY_STATE_SEND_RSA_REQ;
    case YFC_RSATEST:
        // Both sides take this test, the passive one after sending its RSA confirmation and the
        // active one after sending its own test.
        return (hl == STATE_EXCHANGE_PUBLIC_KEY_PASSIVE && exchangePKeyState_ == EXCHANGE_PKEY_STATE_SEND_RSA_CONF) ||
               (hl == STATE_EXCHANGE_PUBLIC_KEY_ACTIVE && exchangePKeyState_ == EXCHANGE_PKEY_STATE_SEND_RSA_TEST_CLIENT);
    case YFC_RSATESTOK:
        return hl == STATE_EXCHANGE_PUBLIC_KEY_PASSIVE && exchangePKeyState_ == EXCHANGE_PKEY_STATE_SEND_RSA_TEST_SERVER;
    case YFC_STREAMREQ: return hl == STATE_CREATE_SESSION_KEY_PASSIVE && createSKeyState_ == CREATE_SKEY_STATE_START;
    case YFC_STREAMCONF:
        return hl == STATE_CREATE_SESSION_KEY_ACTIVE && createSKeyState_ == CREATE_SKEY_STATE_SEND_STREAM_REQ;
    case YFC_STREAMTEST:
        // The client expects one test frame, holding the server's message and its own echoed. The
        // server expects two in turn: the client's message, then the echo of its own.
        return (hl == STATE_CREATE_SESSION_KEY_ACTIVE && createSKeyState_ == CREATE_SKEY_STATE_SEND_STREAM_TEST_CLIENT) ||
               (hl == STATE_CREATE_SESSION_KEY_PASSIVE && (createSKeyState_ == CREATE_SKEY_STATE_SEND_STREAM_CONF ||
                                                           createSKeyState_ == CREATE_SKEY_STATE_SEND_STREAM_TEST_SERVER));
    case YFC_STREAMTESTOK:
        return hl == STATE_CREATE_SESSION_KEY_ACTIVE && createSKeyState_ == CREATE_SKEY_STATE_SEND_STREAM_TEST_CLIENT;
    // Data before the own opening can only follow the peer's opening.
    case YFC_DATAPACKET: return hl == STATE_READY_FOR_TRANSPORT || InSessionKeyState(hl);
    default: return false;
    }
}

void YSSChannelClass::RaiseBadCRC(uint8_t code) {
    SetLastError(YSSE_INVALID_CRC, StringC("a received ") + YSSFrameName(code) +
                                       " failed its checksum: it was damaged on the way, or the two sides use "
                                       "different frame keys (" + YSS_FRAME_KEY_VARIABLE + ")");
    // The event goes to the automaton that deals with the damaged frame. A connect indication asks
    // for a disconnect to be sent, the other connect frames end the connecting phase, and the rest
    // fail the main automaton directly.
    switch (code) {
    case YFC_CONNECTCIND: SetInternalConnectingEvent(CONNECTING_EVENT_SEND_DISCONNECT_REQ); break;
    case YFC_CONNECTREQ:
    case YFC_CONNECTCONF: SetInternalConnectingEvent(CONNECTING_EVENT_ERROR); break;
    case YFC_DISCONNECTREQ:
        if (hlState_ == STATE_CONNECT) SetInternalConnectingEvent(CONNECTING_EVENT_ERROR);
        else SetInternalEvent(EVENT_ERROR);
        break;
    default: SetInternalEvent(EVENT_ERROR); break;
    }
}

// The casts rest on the frame code: HandleFrame had the object made for this code and let it
// through only after decoding, checksum and state test. Fields are stored before the event is
// raised, so the action it triggers finds them.
void YSSChannelClass::ApplyFrame(YSSFrameC& frame) {
    switch (frame.Code()) {
    case YFC_CONNECTCIND:
        remoteRandomValue_ = static_cast<YSSConnectIndFrameC&>(frame).RandomValue().Get();
        DebugPrintLevelMask(3, TRACE_MASK_YSS, "RemoteRandomValue=%x\n", remoteRandomValue_);
        // Remembers an indication that came before this side was connecting, when the event below
        // is not raised.
        earlyConnectInd_ = 1;
        if (hlState_ == STATE_CONNECT) SetInternalConnectingEvent(CONNECTING_EVENT_RECEIVE_CONNECT_IND);
        break;
    case YFC_CONNECTREQ:
        remoteSessionId_ = static_cast<YSSConnectReqFrameC&>(frame).SessionId().Get();
        SetInternalConnectingEvent(CONNECTING_EVENT_RECEIVE_CONNECT_REQ);
        break;
    case YFC_CONNECTCONF:
        confirmedSessionId_ = static_cast<YSSConnectConfFrameC&>(frame).SessionId().Get();
        SetInternalConnectingEvent(CONNECTING_EVENT_RECEIVE_CONNECT_CONF);
        break;
    case YFC_OPTIONSREQ: {
        auto& options = static_cast<YSSOptionsReqFrameC&>(frame);
        remote_.SetParametersWord(options.ParametersWord().Get());
        DebugPrintLevelMask(1, TRACE_MASK_YSS, "rec: YFC_OPTIONSREQ %d\n", remote_.HighSecurity);
        DebugPrintLevelMask(1, TRACE_MASK_YSS, "local: %d\n", local_.HighSecurity);
        local_.PeerMaxDataSize = remote_.PeerMaxDataSize = options.MaxDataSize().Get();
        SetInternalNegotiationEvent(NEGOTIATION_EVENT_RECEIVE_OPTIONS_REQ);
        break;
    }
    case YFC_OPTIONSOK:
        DebugPrintLevelMask(1, TRACE_MASK_YSS, "YFC_OPTIONSOK\n");
        local_.PeerMaxDataSize = remote_.PeerMaxDataSize = static_cast<YSSOptionsOkFrameC&>(frame).MaxDataSize().Get();
        // The plain answer carries no parameters word, so high security is turned off for both
        // sides; the extended answer below brings the peer's word instead.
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
        // A key that does not parse leaves the remote key empty; the check refuses it.
        const BinaryBufferC der = ArrayBytes(static_cast<YSSKeyFrameC&>(frame).PublicKey());
        remoteKey_ = RSAKeyC();
        remoteKey_.SetPublicDER(der.Data(), static_cast<int>(der.Length()));
        // An existing cipher would otherwise go on working with the peer's earlier key.
        if (remoteCipher_) remoteCipher_->SetKey(remoteKey_);
        SetInternalExchangePKeyEvent(frame.Code() == YFC_RSAREQ ? EXCHANGE_PKEY_EVENT_RECEIVE_RSA_REQ
                                                                : EXCHANGE_PKEY_EVENT_RECEIVE_RSA_CONF);
        break;
    }
    case YFC_RSATEST: {
        const BinaryBufferC bytes = ArrayBytes(static_cast<YSSRsaTestFrameC&>(frame).TestText());
        rsaTestText_ = TestText(bytes);
        SetInternalExchangePKeyEvent(EXCHANGE_PKEY_EVENT_RECEIVE_RSA_TEST);
        break;
    }
    case YFC_RSATESTOK: SetInternalExchangePKeyEvent(EXCHANGE_PKEY_EVENT_RECEIVE_RSA_OK); break;
    case YFC_STREAMREQ:
    case YFC_STREAMCONF:
        // Kept sealed until CheckSeed opens it, which needs the own private key.
        receivedInitString_ = ArrayBytes(static_cast<YSSInitStringFrameC&>(frame).InitString());
        SetInternalCreateSKeyEvent(frame.Code() == YFC_STREAMREQ ? CREATE_SKEY_EVENT_RECEIVE_STREAM_REQ
                                                                 : CREATE_SKEY_EVENT_RECEIVE_STREAM_CONF);
        break;
    case YFC_STREAMTEST:
        // Deciphering happens on receipt, before the event, so the receive cipher has to be keyed
        // by the time this frame is handled.
        HandleStreamTest(frame);
        SetInternalCreateSKeyEvent(CREATE_SKEY_EVENT_RECEIVE_STREAM_TEST);
        break;
    case YFC_STREAMTESTOK: SetInternalCreateSKeyEvent(CREATE_SKEY_EVENT_RECEIVE_STREAM_TEST_OK); break;
    case YFC_DATAPACKET: {
        const BinaryBufferC payload = ArrayBytes(static_cast<YSSDataPacketFrameC&>(frame).Data());
        HandleDataPacket(payload.Data(), payload.Length());
        break;
    }
    default: break;
    }
}

// The reason counts only with a sound checksum, and only while a handshake phase runs.
void YSSChannelClass::HandleDisconnectReq(YSSFrameC& frame) {
    const uint32_t hl = hlState_;
    // Relies on the numeric order of the states: connecting first, session key creation last.
    // Outside that range the frame has no effect.
    if (hl < STATE_CONNECT || hl > STATE_CREATE_SESSION_KEY_PASSIVE) return;
    const uint32_t reason = static_cast<YSSDisconnectReqFrameC&>(frame).Reason().Get();
    uint32_t code = DisconnectReasonToError(static_cast<int32_t>(reason));
    // The connecting phase sends its own code, so its 8 (a wrong session id) is no unknown reason.
    if (code == YSSE_UKNOWN && hl == STATE_CONNECT && reason == YSSE_CONNECT_ERROR) code = YSSE_CONNECT_ERROR;
    // A reason without a local meaning is still reported with its number, so 57, if unknown here,
    // shows up as "reason 57" under the general disconnect error.
    if (code == YSSE_UKNOWN) {
        SetLastError(YSSE_DISCONNECT, StringC::Format("the peer ended the handshake with reason %u, unknown here", reason));
    } else if (code == YSSE_INVALID_CERTYFICATE) {
        // The own fingerprint goes into the text so that it can be compared with the key the peer
        // was given.
        BinaryBufferC own;
        localKey_.GetPublicDER(own);
        SetLastError(code, "the peer does not trust this side's public key (SHA-256 " + YSSKeyFingerprint(own) +
                               "): the peer must be given this key to trust (its " + YSS_PEER_KEY_VARIABLE + ")");
    } else {
        SetLastError(code, PeerRefusal(code));
    }
    // Each comparison takes the next pair of states in their numeric order, so the event reaches
    // the sub-automaton that is running now; reordering the constants would misdirect it.
    if (hl == STATE_CONNECT) SetInternalConnectingEvent(CONNECTING_EVENT_RECEIVE_DISCONNECT_REQ);
    else if (hl <= STATE_NEGOTIATION_PASSIVE) SetInternalNegotiationEvent(NEGOTIATION_EVENT_RECEIVE_DISCONNECT_REQ);
    else if (hl <= STATE_EXCHANGE_PUBLIC_KEY_PASSIVE) SetInternalExchangePKeyEvent(EXCHANGE_PKEY_EVENT_RECEIVE_DISCONNECT_REQ);
    else SetInternalCreateSKeyEvent(CREATE_SKEY_EVENT_RECEIVE_DISCONNECT_REQ);
}

// The messages are deciphered in the order the peer enciphered them.
void YSSChannelClass::HandleStreamTest(YSSFrameC& frame) {
    auto& test = static_cast<YSSStreamTestFrameC&>(frame);
    BinaryBufferC message1 = ArrayBytes(test.Message1());
    BinaryBufferC message2 = ArrayBytes(test.Message2());
    // The server enciphers its own message, sent as the second one, before the echo, sent as the
    // first. The client therefore deciphers the second first and changes to the next key half
    // between the two.
    if (role_ == 1) {
        Private_Decrypt(message2);
        remoteTestStreamMessage_ = message2;
        // Only the high-security mode moves on to the second key half.
        BinaryBufferC k2;
        if (local_.HighSecurity == 1 && streamKeyMessage_ && streamKeyMessage_->SecondHalf(k2)) {
            DebugPrintLevelMask(3, TRACE_MASK_YSS, "Handle_YFC_STREAMTEST_Client HS: K2\n");
            KeyBothCiphers(k2);
        }
        Private_Decrypt(message1);
        localTestStreamMessageRep_ = message1;
    } else if (role_ == 2) {
        // The client's first frame fills only message one and its second only message two.
        // Skipping the empty one keeps the value saved from the earlier frame.
        if (message1.Length() > 0) {
            Private_Decrypt(message1);
            remoteTestStreamMessage_ = message1;
        }
        if (message2.Length() > 0) {
            Private_Decrypt(message2);
            localTestStreamMessageRep_ = message2;
        }
    }
}

void YSSChannelClass::HandleDataPacket(const uint8_t* data, uint32_t length) {
    if (hlState_ != STATE_READY_FOR_TRANSPORT) DebugPrintLevelMask(4, TRACE_MASK_YSS, "YFC_DATAPACKET - invalid state !\n");
    PassThrough(data, length);
}

// One received piece: deciphered and exported when the channel is ready, else
// held as it came, to be deciphered once at the opening.
void YSSChannelClass::DeliverPiece(const uint8_t* data, uint32_t length, uint32_t handle) {
    // Counting and capturing come before deciphering, so both see the bytes as they arrived from
    // the transport or out of the frame.
    counts_.received += length;
    Capture(receivedCapture_, data, length);
    DataRecordC record;
    record.handle = handle;
    record.data.Assign(data, length);
    // Pieces that come early wait in pending_ undeciphered. The key stream advances with each
    // piece, so each must be deciphered exactly once and in arrival order.
    if (hlState_ == STATE_READY_FOR_TRANSPORT) ExportRecord(record);
    else pending_.Put(record);
}

void YSSChannelClass::ExportRecord(DataRecordC& record) {
    if (local_.EncryptData == 1) Private_Decrypt(record.data);
    DebugPrintLevelMask(4, TRACE_MASK_YSS, "ExportChannelEventsQueue len: %d\n", exportData_.Count());
    // The handle goes in before the data, so handleList_ holds at least as many entries as
    // exportData_, which Receive checks. The user is signalled last, when the record can already
    // be fetched.
    handleList_.Put(record.handle);
    exportData_.Put(record);
    SignalEvent_Export(CH_DATA_IND, record.handle);
}

bool YSSChannelClass::Receive(uint8_t* buffer, uint32_t* length, uint32_t* handle, uint32_t*) {
    if (buffer == nullptr || length == nullptr) return false;
    if (handleList_.Count() < exportData_.Count())
        DebugPrintLevel(0, "#################################### klopot ! ####################################\n");
    DataRecordC record;
    if (!exportData_.Peek(record)) return false;
    // With room for 100 bytes and a record of 250, the call returns false with length set to 250
    // and the record still queued; the caller can come back with a larger buffer.
    if (record.data.Length() > *length) {
        *length = record.data.Length();  // left queued: never written past the buffer
        return false;
    }
    exportData_.DropOldest();
    // An empty record is a valid result; the test avoids a memcpy from a buffer that may have no
    // memory behind it.
    if (record.data.Length() > 0) std::memcpy(buffer, record.data.Data(), record.data.Length());
    *length = record.data.Length();
    if (handle != nullptr) *handle = record.handle;
    return true;
}

// Answers must come in the order the pieces were exported: the oldest handle is taken off the list
// and compared with the one given. It is gone after a mismatch too, as the left - 1 in the message
// shows.
bool YSSChannelClass::ReceiveResponse(uint32_t handle) {
    if (handle == 0) return false;
    const int left = handleList_.Count();
    uint32_t expected = 0;
    if (!handleList_.Get(expected)) {
        DebugPrintLevelMask(1, TRACE_MASK_DEFAULT, "-- Channel error: ReceiveResponse Get failed\n");
        return false;
    }
    if (expected != handle) {
        DebugPrintLevel(0, "-- Channel error: ReceiveResponse for unexpected handle %d. Expected: %d. In queue: %d\n",
                        static_cast<int>(handle), static_cast<int>(expected), left - 1);
        return false;
    }
    return true;
}

void YSSChannelClass::DataConfReceived(uint32_t handle) {
    // The refusal's own confirmation is tested first, because the state test below would otherwise
    // pass it to FrameSent as an ordinary frame.
    if (handle == kRefusalHandle && refusalUnconfirmed_) {
        RefusalConfirmed();
        return;
    }
    // These confirmations belong to the channel's own frames and are not shown to the user:
    // 0xFFFFFFFF in whatever state, and each handle while the channel is not ready.
    if (handle == 0xFFFFFFFFu || hlState_ != STATE_READY_FOR_TRANSPORT) {
        FrameSent();
        return;
    }
    SignalEvent_Export(CH_DATA_CONF, handle);
    // The transport has made room: a refused packet goes again.
    if (retryQueue_.Count() > 0) SetInternalEvent(EVENT_USER_SEND_RETRY);
}

// Bytes that arrived before the close act first: one frame per wake-up, true
// while one was taken. A frame still incomplete never completes.
bool YSSChannelClass::TakeFrameBeforeClose() {
    const unsigned before = incoming_.Count();
    if (before == 0) return false;
    GetNextFrame();
    // The count is compared because GetNextFrame also returns 0 after dropping a bad buffer. With
    // 50 bytes, a frame of 30 leaves 20 and gives true; if those 20 are only part of a frame, the
    // next call leaves them alone, gives false, and the close goes ahead.
    return incoming_.Count() != before;
}

// The transport closed: the user learns it, and a new Open starts from scratch.
void YSSChannelClass::LowerClosed() {
    // Read first, because the tests below need the state as it was when the connection went,
    // before ResetSession runs.
    const uint32_t hl = hlState_;
    // The general text is used only while no other error is recorded, so a reason found earlier is
    // not covered by the close that follows it.
    if (hl >= STATE_CONNECT && hl <= STATE_CREATE_SESSION_KEY_PASSIVE && lastError_ == YSSE_UKNOWN)
        SetLastError(YSSE_DISCONNECT, StringC("the connection closed while ") + HandshakePhase(hl) +
                                          ", without a reason from the peer: see the peer's log");
    // A failure that waited for its refusal frame is told before the close.
    if (hl == STATE_END_ERROR && refusalUnconfirmed_) ReportResult(1);
    userSendQueue_.Clear();
    ResetSession();
    // Told last: what the user sends from now on waits for the next opening.
    SignalEvent_Export(CH_CLOSED, 0);
}

bool YSSChannelClass::Private_Encrypt(BinaryBufferC& bytes) { return RunCipher(sendCipher_, bytes); }

// Each direction has a cipher of its own, so sending does not move the key stream used for
// receiving.
bool YSSChannelClass::Private_Decrypt(BinaryBufferC& bytes) { return RunCipher(receiveCipher_, bytes); }

// The key stream always advances; the bytes change only in high security.
bool YSSChannelClass::RunCipher(StreamCipherC& cipher, BinaryBufferC& bytes) {
    // Both directions call Encrypt here, so deciphering rests on that operation undoing itself. An
    // empty buffer succeeds without moving the key stream.
    if (bytes.Length() == 0) return true;
    BinaryBufferC out(nullptr, bytes.Length());
    // A length that differs means the output buffer was not obtained, and the bytes are then left
    // as they were.
    if (out.Length() != bytes.Length()) return false;
    const int n = static_cast<int>(bytes.Length());
    if (cipher.Encrypt(bytes.Data(), n, out.Data(), n, 1) != n) return false;
    if (local_.HighSecurity == 1) bytes = out;
    return true;
}

void YSSChannelClass::Capture(FILE* file, const uint8_t* data, uint32_t length) {
    // A null file means that capturing is off.
    if (file != nullptr && length > 0) std::fwrite(data, 1, length, file);
}
