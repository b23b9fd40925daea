/*
 * Performs the steps of two handshake phases: the two sides exchange and check RSA public keys,
 * then agree on a stream key and prove that they share it. A step reports its outcome by raising
 * an event for its phase's automaton, and a finished or failed phase raises one for the main
 * automaton; a step that has sent a request leaves the next event to the peer's answer. The RSA
 * ciphers made at the start of the session key phase protect the init strings, whose random values
 * feed the stream key, and the test messages try it.
 */
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <thread>
#include <vector>

#include "foundation/Trace.h"
#include "net/secure/YSSChannelClass.h"
#include "net/secure/YSSRsaConfFrameC.h"
#include "net/secure/YSSRsaReqFrameC.h"
#include "net/secure/YSSRsaTest.h"
#include "net/secure/YSSRsaTestFrameC.h"
#include "net/secure/YSSRsaTestOkFrameC.h"
#include "net/secure/YSSSettings.h"
#include "net/secure/YSSStreamConfFrameC.h"
#include "net/secure/YSSStreamKeys.h"
#include "net/secure/YSSStreamReqFrameC.h"
#include "net/secure/YSSStreamTestFrameC.h"
#include "net/secure/YSSStreamTestOkFrameC.h"

namespace {

// Scales the phase timeout, which is set in seconds, for StartTimer: a PhaseTimeoutSeconds of 30
// is passed as 30000.
constexpr uint32_t kSecond = 1000;

void Pause(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

StringC StreamKeyMismatch() {
    return StringC("the stream key test failed: the two sides use different initial stream keys (") +
           YSS_STREAM_KEY_VARIABLE + ")";
}

}  // namespace

// The peer's key must be the trusted one; the refusal says how to trust a key.
bool YSSChannelClass::RemoteKeyIsTrusted() {
    BinaryBufferC presented;
    // The result is not looked at because the length tells enough: a peer key that was not
    // received or did not parse leaves nothing here, and the test below refuses it.
    remoteKey_.GetPublicDER(presented);
    // The keys are compared as whole DER encodings. acceptAnyPeerKey_ waives the comparison but
    // not the need for a key, so an empty one is refused even then.
    if (presented.Length() > 0 && (acceptAnyPeerKey_ || (trustedPeerKey_.Length() > 0 && presented == trustedPeerKey_)))
        return true;
    const StringC fingerprint = presented.Length() > 0 ? YSSKeyFingerprint(presented) : StringC("none");
    StringC text = "the peer's public key (SHA-256 " + fingerprint + ") is not trusted: ";
    // Two refusals are told apart: no key to compare with, where the stored load error is
    // preferred to the plain "is not set", and a key that is there but differs.
    if (trustedPeerKey_.Length() == 0)
        text += (trustedPeerKeyError_.IsNull() ? StringC(YSS_PEER_KEY_VARIABLE) + " is not set" : trustedPeerKeyError_) +
                "; set " + YSS_PEER_KEY_VARIABLE + " to the DER file of the key to trust";
    else
        text += StringC("it differs from the key given by ") + YSS_PEER_KEY_VARIABLE;
    SetLastError(YSSE_INVALID_CERTYFICATE, text);
    return false;
}

// HL starters -----------------------------------------------------------------

void YSSChannelClass::Action_HL_RunSubAutomata_ExchangePKey_Active() {
    exchangePKeyState_ = EXCHANGE_PKEY_STATE_START;
    Pause(100);
    // Keys are made only when none are valid, and before the timer starts, so the time
    // GenerateRSAKeys takes does not count against the phase.
    if (!validKeys_) GenerateRSAKeys();
    StartTimer(local_.PhaseTimeoutSeconds * kSecond);
    SetInternalExchangePKeyEvent(EXCHANGE_PKEY_EVENT_SEND_RSA_REQ);
}

// Raises no event on success: the passive side stays in the start state, the only one in which
// FrameExpected lets the peer's RSA request through.
void YSSChannelClass::Action_HL_RunSubAutomata_ExchangePKey_Passive() {
    exchangePKeyState_ = EXCHANGE_PKEY_STATE_START;
    if (!validKeys_) {
        DebugPrintLevelMask(4, TRACE_MASK_YSS, "ValidKeys == FALSE -> create keys...\n");
        GenerateRSAKeys();
    }
    StartTimer(local_.PhaseTimeoutSeconds * kSecond);
}

// Both sides: the peer's key is checked again before anything is enciphered with it.
bool YSSChannelClass::StartSessionKeyPhase() {
    createSKeyState_ = CREATE_SKEY_STATE_START;
    StartTimer(local_.PhaseTimeoutSeconds * kSecond);
    // With a refused key no cipher is made, so nothing can be sealed for that peer. The error
    // event is raised here only when SendDisconnect returns true.
    if (!RemoteKeyIsTrusted()) {
        if (SendDisconnect(YSSE_INVALID_CERTYFICATE - 1)) SetInternalCreateSKeyEvent(CREATE_SKEY_EVENT_ERROR);
        return false;
    }
    // Each cipher encrypts with a public key and decrypts with a private one: remoteCipher_ seals
    // the init string that goes out, and localCipher_ opens the one that comes in.
    const int mode = RSACipherC::kEncryptPublic | RSACipherC::kDecryptPrivate;
    localCipher_.reset(new (std::nothrow) RSACipherC(localKey_, mode));
    remoteCipher_.reset(new (std::nothrow) RSACipherC(remoteKey_, mode));
    // The nothrow allocation gives null instead of throwing, so a lack of memory ends the phase
    // through its automaton like other failures.
    if (!localCipher_ || !remoteCipher_) {
        SetLastError(YSSE_INTERNAL_ERROR, "out of memory for the RSA ciphers");
        SetInternalCreateSKeyEvent(CREATE_SKEY_EVENT_ERROR);
        return false;
    }
    return true;
}

void YSSChannelClass::Action_HL_RunSubAutomata_CreateSKey_Active() {
    DebugPrintLevelMask(2, TRACE_MASK_YSS, "Action_HL_RunSubAutomata_CreateSKey_Active : state %s\n",
                        YSSHLStateName(hlState_));
    Pause(100);
    // Only a successful start leads to the stream request; on failure StartSessionKeyPhase has
    // already dealt with the outcome, and a second event would set the automaton going again.
    if (StartSessionKeyPhase()) SetInternalCreateSKeyEvent(CREATE_SKEY_EVENT_SEND_STREAM_REQ);
}

void YSSChannelClass::Action_HL_RunSubAutomata_CreateSKey_Passive() {
    DebugPrintLevelMask(2, TRACE_MASK_YSS, "Action_HL_RunSubAutomata_CreateSKey_Passive : state %s\n",
                        YSSHLStateName(hlState_));
    // The result needs no handling: a failure has been dealt with inside, and after a success this
    // side simply waits for the peer's stream request.
    StartSessionKeyPhase();
    DebugPrintLevelMask(2, TRACE_MASK_YSS, "YSSChannelClass::Action_HL_RunSubAutomata_CreateSKey_Passive(void) state: %s\n",
                        YSSHLStateName(hlState_));
}

// ExchangePKey ------------------------------------------------------------------

void YSSChannelClass::Action_LL_ExchangePKey_Default() {
    DebugPrintLevelMask(4, TRACE_MASK_YSS, "Action_LL_ExchangePKey_Default\n");
}

void YSSChannelClass::Action_LL_ExchangePKey_SendRSAReq() {
    DebugPrintLevelMask(4, TRACE_MASK_YSS, "Action_LL_ExchangePKey_SendRSAReq\n");
    BinaryBufferC der;
    if (!localKey_.GetPublicDER(der)) {
        SetLastError(YSSE_INTERNAL_ERROR, "this side has no RSA key to present");
        SetInternalExchangePKeyEvent(EXCHANGE_PKEY_EVENT_ERROR);
        return;
    }
    YSSRsaReqFrameC frame;
    frame.PublicKey().SetData(der.Data(), der.Length());
    // The frame goes out only while the main automaton is still in this phase; if it has moved on,
    // the step ends quietly. The next event comes with the peer's RSA confirmation.
    if (hlState_ == STATE_EXCHANGE_PUBLIC_KEY_ACTIVE && !SendFrame(frame)) SendFailed();
}

void YSSChannelClass::Action_LL_ExchangePKey_SendRSAConf() {
    DebugPrintLevelMask(4, TRACE_MASK_YSS, "Action_LL_ExchangePKey_SendRSAConf\n");
    BinaryBufferC der;
    if (!localKey_.GetPublicDER(der)) {
        SetLastError(YSSE_INTERNAL_ERROR, "this side has no RSA key to present");
        SetInternalExchangePKeyEvent(EXCHANGE_PKEY_EVENT_ERROR);
        return;
    }
    YSSRsaConfFrameC frame;
    frame.PublicKey().SetData(der.Data(), der.Length());
    if (hlState_ == STATE_EXCHANGE_PUBLIC_KEY_PASSIVE && !SendFrame(frame)) SendFailed();
}

void YSSChannelClass::Action_LL_ExchangePKey_CheckClientCert() {
    DebugPrintLevelMask(4, TRACE_MASK_YSS, "Action_LL_ExchangePKey_CheckClientCert\n");
    // A refusal leaves its full text, fingerprint included, in the last error, where the
    // disconnect step for an invalid certificate finds and keeps it.
    SetInternalExchangePKeyEvent(RemoteKeyIsTrusted() ? EXCHANGE_PKEY_EVENT_NEXT_STATE : EXCHANGE_PKEY_EVENT_INVALID_CERT);
}

void YSSChannelClass::Action_LL_ExchangePKey_CheckServerCert() {
    DebugPrintLevelMask(4, TRACE_MASK_YSS, "Action_LL_ExchangePKey_CheckServerCert\n");
    SetInternalExchangePKeyEvent(RemoteKeyIsTrusted() ? EXCHANGE_PKEY_EVENT_NEXT_STATE : EXCHANGE_PKEY_EVENT_INVALID_CERT);
}

// Proves the own private key: the peer's connect random value, encrypted with it.
void YSSChannelClass::Action_LL_ExchangePKey_SendRSATest() {
    DebugPrintLevelMask(4, TRACE_MASK_YSS, "Action_LL_ExchangePKey_SendRSATest\n");
    StringC text;
    if (!localCipher_ || !MakeRsaTestText(*localCipher_, remoteRandomValue_, &text)) {
        SetLastError(YSSE_INVALID_RSA_KEY, "this side's RSA key cannot encrypt the RSA test");
        SetInternalExchangePKeyEvent(EXCHANGE_PKEY_EVENT_ERROR);
        return;
    }
    YSSRsaTestFrameC frame;
    frame.TestText().SetData(text.CStr(), static_cast<unsigned>(text.Length()));
    if (!SendFrame(frame)) SendFailed();
}

// Checks the peer's text with the peer's public key against the random value this side gave out. A
// missing cipher counts as a failed test, and so does the empty text that TestText stores for
// malformed bytes.
void YSSChannelClass::Action_LL_ExchangePKey_TestRSATest() {
    DebugPrintLevelMask(4, TRACE_MASK_YSS, "Action_LL_ExchangePKey_TestRSATest\n");
    const bool passed = remoteCipher_ && CheckRsaTestText(*remoteCipher_, rsaTestText_, ownRandomValue_);
    SetInternalExchangePKeyEvent(passed ? EXCHANGE_PKEY_EVENT_NEXT_STATE : EXCHANGE_PKEY_EVENT_INVALID_KEY);
}

void YSSChannelClass::Action_LL_ExchangePKey_SendRSAOK() {
    DebugPrintLevelMask(4, TRACE_MASK_YSS, "Action_LL_ExchangePKey_SendRSAOK\n");
    YSSRsaTestOkFrameC frame;
    if (!SendFrame(frame)) {
        SendFailed();
        return;
    }
    SetInternalExchangePKeyEvent(EXCHANGE_PKEY_EVENT_NEXT_STATE);
}

void YSSChannelClass::Action_LL_ExchangePKey_SetNextState() {
    SetInternalExchangePKeyEvent(EXCHANGE_PKEY_EVENT_NEXT_STATE);
}

void YSSChannelClass::Action_LL_ExchangePKey_SetHLEvent_OK() {
    // The timer covers this phase alone. It stops before success is reported, so it cannot expire
    // into the session key phase, which starts its own.
    StopTimer();
    SetInternalEvent(EVENT_NEGOTIATION_OK);
}

void YSSChannelClass::Action_LL_ExchangePKey_SetHLEvent_Error() { SetInternalEvent(EVENT_ERROR); }

void YSSChannelClass::Action_LL_ExchangePKey_HandleTimeout() {
    SetTimeoutError("exchanging the public keys", local_.PhaseTimeoutSeconds);
    SetInternalExchangePKeyEvent(EXCHANGE_PKEY_EVENT_ERROR);
}

void YSSChannelClass::Action_LL_ExchangePKey_SendDisconnectReq_IvalidCert() {
    // The text set by RemoteKeyIsTrusted names the key and the remedy, so the bare code is set
    // only when some other error stands there.
    if (lastError_ != YSSE_INVALID_CERTYFICATE) SetLastError(YSSE_INVALID_CERTYFICATE);
    // The reason on the wire is the local error code less one; the receiving side turns it back
    // into a code with DisconnectReasonToError.
    if (SendDisconnect(YSSE_INVALID_CERTYFICATE - 1)) SetInternalExchangePKeyEvent(EXCHANGE_PKEY_EVENT_ERROR);
}

void YSSChannelClass::Action_LL_ExchangePKey_SendDisconnectReq_IvalidKey() {
    // The failed test itself records no error, so the text is set here without looking at what was
    // there before.
    SetLastError(YSSE_INVALID_RSA_KEY,
                 "the peer failed the RSA test: it does not hold the private key of the public key it presented");
    if (SendDisconnect(YSSE_INVALID_RSA_KEY - 1)) SetInternalExchangePKeyEvent(EXCHANGE_PKEY_EVENT_ERROR);
}

void YSSChannelClass::Action_LL_ExchangePKey_HandleDisconnectReq() {
    SetInternalExchangePKeyEvent(EXCHANGE_PKEY_EVENT_ERROR);
}

// CreateSKey --------------------------------------------------------------------

void YSSChannelClass::Action_LL_CreateSKey_Default() {
    DebugPrintLevelMask(4, TRACE_MASK_YSS, "Action_LL_CreateSKey_Default\n");
}

// Makes the own random value and init string once and reuses them afterwards. The active side
// calls this when sending and again in CheckSeed, the passive side the other way round; a fresh
// value on the second call would differ from the one the peer receives, and the two sides would
// derive different stream keys.
bool YSSChannelClass::MakeLocalInitString() {
    if (localInitString_) return true;
    localStreamRandValue_ = CreateStreamRandValue(remoteRandomValue_);
    localInitString_.reset(new (std::nothrow) YSSInitStringClass(localStreamRandValue_, local_.Key, 0));
    return localInitString_ != nullptr;
}

// The own init string under the peer's public key.
bool YSSChannelClass::SendInitString(uint8_t code) {
    if (!MakeLocalInitString() || !remoteCipher_) return false;
    // The size is asked for before encrypting because the sealed form may be longer than the plain
    // one; the frame then gets only the bytes really produced.
    const int size = remoteCipher_->EncryptedSize(YSSInitStringClass::EncodedSize());
    const unsigned char* plain = localInitString_->Message();
    if (size <= 0 || plain == nullptr) return false;
    std::vector<unsigned char> sealed(static_cast<size_t>(size), 0);
    remoteCipher_->Reset();
    const int produced = remoteCipher_->Encrypt(plain, YSSInitStringClass::EncodedSize(), sealed.data(), size, 1);
    if (produced <= 0) return false;
    // The request and the confirmation carry the same kind of content and differ only in the frame
    // type; a code other than YFC_STREAMREQ sends the confirmation.
    if (code == YFC_STREAMREQ) {
        YSSStreamReqFrameC frame;
        frame.InitString().SetData(sealed.data(), static_cast<unsigned>(produced));
        return SendFrame(frame);
    }
    YSSStreamConfFrameC frame;
    frame.InitString().SetData(sealed.data(), static_cast<unsigned>(produced));
    return SendFrame(frame);
}

void YSSChannelClass::Action_LL_CreateSKey_SendStreamReq() {
    DebugPrintLevelMask(2, TRACE_MASK_YSS, "Action_LL_CreateSKey_SendStreamReq\n");
    if (!SendInitString(YFC_STREAMREQ)) SendFailed();
}

void YSSChannelClass::Action_LL_CreateSKey_SendStreamConf() {
    DebugPrintLevelMask(4, TRACE_MASK_YSS, "Action_LL_CreateSKey_SendStreamConf\n");
    if (!SendInitString(YFC_STREAMCONF)) {
        SendFailed();
        return;
    }
    // Unlike the request, the confirmation awaits no answer before the next step, so the automaton
    // is moved on as soon as the frame is sent.
    SetInternalCreateSKeyEvent(CREATE_SKEY_EVENT_NEXT_STATE);
}

// Opens the peer's init string with the own private key, decodes it and tests it against one
// rebuilt locally. Whatever goes wrong on the way ends in the same invalid seed event.
void YSSChannelClass::Action_LL_CreateSKey_CheckSeed() {
    DebugPrintLevelMask(4, TRACE_MASK_YSS, "Action_LL_CreateSKey_CheckSeed()\n");
    const int length = static_cast<int>(receivedInitString_.Length());
    const int room = localCipher_ ? localCipher_->DecryptedSize(length) : 0;
    // The extra byte keeps the vector from being empty when room is 0, so data() can still be
    // passed on below.
    std::vector<unsigned char> plain(static_cast<size_t>(room) + 1, 0);
    int produced = 0;
    if (room > 0) {
        localCipher_->Reset();
        produced = localCipher_->Decrypt(receivedInitString_.Data(), length, plain.data(), room, 1);
    }
    // The sealed string is used up here whether or not it opened, so a later check cannot run on
    // an old one.
    receivedInitString_.Assign(nullptr, 0);
    YSSInitStringClass received(local_.Key);
    const BinaryBufferC bytes(plain.data(), static_cast<unsigned>(produced > 0 ? produced : 0));
    // The length must match exactly: a shorter or longer plain text is refused before its fields
    // are used. The own init string is also made sure of here, as the key derivation needs its
    // random value.
    if (produced != YSSInitStringClass::EncodedSize() || received.DecodeFrom(bytes) != 0 || !MakeLocalInitString()) {
        SetInternalCreateSKeyEvent(CREATE_SKEY_EVENT_INVALID_SEED);
        return;
    }
    // The expected string takes the peer's random value and creation time but the local frame key,
    // so a peer with another key does not match. SeedTolerance is the leeway given to Compare.
    const YSSInitStringClass expected(received.RandomValue(), local_.Key, received.CreationTime());
    if (!YSSInitStringClass::Compare(expected, received, local_.SeedTolerance)) {
        SetInternalCreateSKeyEvent(CREATE_SKEY_EVENT_INVALID_SEED);
        return;
    }
    SetInternalCreateSKeyEvent(CREATE_SKEY_EVENT_NEXT_STATE);
    remoteStreamRandValue_ = received.RandomValue();
}

void YSSChannelClass::Action_LL_CreateSKey_CreateKeyAndMessage() {
    // High security feeds one number in twice, and each side must pick the same one. If the client
    // drew 7 and the server 9, the client (role 1) takes its local 7 and the server its remote 7.
    if (local_.HighSecurity) {
        // Both numbers are the client's stream random value.
        const uint32_t a = role_ == 1 ? localStreamRandValue_ : remoteStreamRandValue_;
        streamKeyMessage_ = CreateStreamKeyMessage(a, a, local_.Key);
        BinaryBufferC k1;
        if (streamKeyMessage_ && streamKeyMessage_->FirstHalf(k1)) {
            DebugPrintLevelMask(3, TRACE_MASK_YSS, "Action_LL_CreateSKey_CreateKeyAndMessage: K1\n");
            KeyBothCiphers(k1);
        }
    } else {
        // Without high security both random values go into a four-byte key. The ciphers are keyed
        // all the same, though RunCipher then leaves the bytes unchanged.
        streamKey_ = CreateStreamKey(localStreamRandValue_, remoteStreamRandValue_, local_.Key);
        uint8_t bytes[4];
        StreamKeyBytes(streamKey_, bytes);
        KeyBothCiphers(BinaryBufferC(bytes, sizeof bytes));
    }
    char text[64];
    // The test message is four decimal numbers joined by commas. The cast through int32_t prints
    // the random value as signed, so 0xFFFFFFFE appears as -2; snprintf cuts the text rather than
    // overrun the buffer.
    std::snprintf(text, sizeof text, "%ld,%ld,%ld,%ld", static_cast<long>(static_cast<int32_t>(remoteRandomValue_)),
                  static_cast<long>(objectNumber_), static_cast<long>(std::time(nullptr)),
                  static_cast<long>(std::rand()));
    localTestStreamMessage_.Assign(text, static_cast<unsigned>(std::strlen(text)));
}

void YSSChannelClass::Action_LL_CreateSKey_CreateKeyAndSendStreamTest() {
    Action_LL_CreateSKey_CreateKeyAndMessage();
    // A copy is enciphered because the plain message must survive: CheckStreamKey compares it with
    // what the peer sends back.
    BinaryBufferC message = localTestStreamMessage_;
    Private_Encrypt(message);
    YSSStreamTestFrameC frame;
    frame.Message1().SetData(message.Data(), message.Length());
    if (!SendFrame(frame)) SendFailed();
}

// The order is part of the protocol. The own message is enciphered first, under the first key half
// in high security; then both ciphers move to the second half, and the echo of the client's
// message follows. HandleStreamTest deciphers in this same order, and swapping the steps would
// garble both messages.
void YSSChannelClass::Action_LL_CreateSKey_SendStreamTestServer() {
    BinaryBufferC own = localTestStreamMessage_;
    Private_Encrypt(own);
    BinaryBufferC k2;
    if (local_.HighSecurity && streamKeyMessage_ && streamKeyMessage_->SecondHalf(k2)) {
        DebugPrintLevelMask(3, TRACE_MASK_YSS, "Action_LL_CreateSKey_SendStreamTestServer: K2\n");
        KeyBothCiphers(k2);
    }
    BinaryBufferC echo = remoteTestStreamMessage_;
    Private_Encrypt(echo);
    YSSStreamTestFrameC frame;
    frame.Message1().SetData(echo.Data(), echo.Length());
    frame.Message2().SetData(own.Data(), own.Length());
    if (!SendFrame(frame)) SendFailed();
}

void YSSChannelClass::Action_LL_CreateSKey_CheckStreamKey() {
    DebugPrintLevelMask(4, TRACE_MASK_YSS, "YSSChannelClass::Action_LL_CreateSKey_CheckStreamKey\n");
    // The peer can return the message intact only if both sides hold the same key. The length test
    // keeps two empty buffers from passing as a match.
    if (localTestStreamMessage_.Length() > 0 && localTestStreamMessage_ == localTestStreamMessageRep_) {
        SetInternalCreateSKeyEvent(CREATE_SKEY_EVENT_NEXT_STATE);
        return;
    }
    SetLastError(YSSE_INVALID_STREAM_KEY, StreamKeyMismatch());
    SetInternalCreateSKeyEvent(CREATE_SKEY_EVENT_INVALID_STREAM);
}

void YSSChannelClass::Action_LL_CreateSKey_SendStreamTestClient() {
    BinaryBufferC echo = remoteTestStreamMessage_;
    Private_Encrypt(echo);
    YSSStreamTestFrameC frame;
    // Only the second message is filled. The server skips an empty first one and so keeps the
    // client message it stored earlier.
    frame.Message2().SetData(echo.Data(), echo.Length());
    if (!SendFrame(frame)) SendFailed();
}

void YSSChannelClass::Action_LL_CreateSKey_SendStreamTestOK() {
    DebugPrintLevelMask(2, TRACE_MASK_YSS, "YSSChannelClass::Action_LL_CreateSKey_SendStreamTestOK(void)\n");
    YSSStreamTestOkFrameC frame;
    if (!SendFrame(frame)) {
        SendFailed();
        return;
    }
    SetInternalCreateSKeyEvent(CREATE_SKEY_EVENT_NEXT_STATE);
}

void YSSChannelClass::Action_LL_CreateSKey_SetNextState() { SetInternalCreateSKeyEvent(CREATE_SKEY_EVENT_NEXT_STATE); }

void YSSChannelClass::Action_LL_CreateSKey_SetHLEvent_OK() {
    StopTimer();
    // The switch comes before success is reported, so nothing triggered by EVENT_NEGOTIATION_OK
    // runs ahead of it.
    if (local_.ModeByte == 1) SwitchToRawStream();
    SetInternalEvent(EVENT_NEGOTIATION_OK);
}

void YSSChannelClass::Action_LL_CreateSKey_SetHLEvent_Error() { SetInternalEvent(EVENT_ERROR); }

void YSSChannelClass::Action_LL_CreateSKey_HandleTimeout() {
    SetTimeoutError("creating the session key", local_.PhaseTimeoutSeconds);
    SetInternalCreateSKeyEvent(CREATE_SKEY_EVENT_ERROR);
}

void YSSChannelClass::Action_LL_CreateSKey_HandleDisconnectReq() { SetInternalCreateSKeyEvent(CREATE_SKEY_EVENT_ERROR); }

void YSSChannelClass::Action_LL_CreateSKey_SendDisconnectReq_IvalidSeed() {
    // CheckSeed raises only an event, so the error text is set here; it names both usual causes
    // because the check cannot tell a wrong key from a clock difference.
    SetLastError(YSSE_INVALID_SEED, StringC("the peer's initialisation string failed its check: the two sides use "
                                            "different frame keys (") + YSS_FRAME_KEY_VARIABLE +
                                        "), or their clocks differ too much");
    if (SendDisconnect(YSSE_INVALID_SEED - 1)) SetInternalCreateSKeyEvent(CREATE_SKEY_EVENT_ERROR);
}

void YSSChannelClass::Action_LL_CreateSKey_SendDisconnectReq_IvalidStreamKey() {
    // CheckStreamKey has normally set this error already; it is filled in only when the step is
    // reached with another one standing.
    if (lastError_ != YSSE_INVALID_STREAM_KEY) SetLastError(YSSE_INVALID_STREAM_KEY, StreamKeyMismatch());
    if (SendDisconnect(YSSE_INVALID_STREAM_KEY - 1)) SetInternalCreateSKeyEvent(CREATE_SKEY_EVENT_ERROR);
}
