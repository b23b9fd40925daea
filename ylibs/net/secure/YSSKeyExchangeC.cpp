// The key exchange: RSA keys, the trusted peer key, the RSA test and the
// session key with its stream test.

#include "net/secure/YSSKeyExchangeC.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <vector>

#include "foundation/TimeFunctions.h"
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


// One text for both places that report this failure, Action_LL_CreateSKey_CheckStreamKey and the
// disconnect that follows it.
StringC StreamKeyMismatch() {
    return StringC("the stream key test failed: the two sides use different initial stream keys (") +
           YSS_STREAM_KEY_VARIABLE + ")";
}

}  // namespace

// A failed load does not stop anything here. The error text is kept, and RemoteKeyIsTrusted quotes
// it when it has to refuse a peer.
void YSSKeyExchangeC::LoadTrustedPeerKey() {
    if (!YSSTrustedPeerKey(&trustedPeerKey_, &trustedPeerKeyError_))
        DebugPrintLevelMask(2, TRACE_MASK_YSS, "YSSChannelClass: %s\n", trustedPeerKeyError_.CStr());
}

// The own key pair stays.
void YSSKeyExchangeC::Reset() {
    remoteKey_ = RSAKeyC();
    rsaTestText_ = StringC();
    receivedInitString_.Assign(nullptr, 0);
    // Must be dropped between runs: MakeLocalInitString reuses an existing string, so the next run
    // would otherwise send the old random value with its old creation time.
    localInitString_.reset();
    localStreamRandValue_ = remoteStreamRandValue_ = streamKey_ = 0;
    streamKeyMessage_.reset();
    localTestStreamMessage_.Assign(nullptr, 0);
    remoteTestStreamMessage_.Assign(nullptr, 0);
    localTestStreamMessageRep_.Assign(nullptr, 0);
}

// Sets up the ciphers for the RSA test, where the private key encrypts and the public key
// decrypts. StartSessionKeyPhase later replaces them with ciphers for the opposite direction. A
// failed allocation leaves a null pointer and returns false.
bool YSSKeyExchangeC::ResetCiphers() {
    localCipher_.reset(new (std::nothrow)
                           RSACipherC(localKey_, RSACipherC::kEncryptPrivate | RSACipherC::kDecryptPublic));
    remoteCipher_.reset(
        new (std::nothrow) RSACipherC(remoteKey_, RSACipherC::kEncryptPrivate | RSACipherC::kDecryptPublic));
    return localCipher_ && remoteCipher_;
}

// The new pair is built in a local object, so a failed generation leaves the current key and
// validKeys_ as they were.
bool YSSKeyExchangeC::GenerateKeys(uint32_t bits) {
    RSAKeyC key;
    if (!key.Generate(static_cast<int>(bits), 3)) return false;
    return SetKey(key);
}

bool YSSKeyExchangeC::SetKey(const RSAKeyC& key) {
    localKey_ = key;
    // A cipher that already exists is given the new key too, so that it matches the public key
    // this side presents.
    if (localCipher_) localCipher_->SetKey(localKey_);
    // Tells the exchange phases that they need not generate a key pair.
    validKeys_ = 1;
    return true;
}

// The key is read from the cipher, not from localKey_, so this returns false until ResetCiphers
// has made a cipher, even if a key was set.
bool YSSKeyExchangeC::GetKey(RSAKeyC* key) const { return key != nullptr && localCipher_ && localCipher_->GetKey(key); }

void YSSKeyExchangeC::SetTrustedPeerKey(const BinaryBufferC& der) {
    trustedPeerKey_ = der;
    // The error of an earlier load no longer applies and must not turn up in a later refusal.
    trustedPeerKeyError_ = StringC();
}

bool YSSKeyExchangeC::OwnPublicKey(BinaryBufferC& der) const { return localKey_.GetPublicDER(der); }

// A key that does not parse leaves the remote key empty; the check refuses it.
void YSSKeyExchangeC::RemoteKeyReceived(const BinaryBufferC& der) {
    remoteKey_ = RSAKeyC();
    remoteKey_.SetPublicDER(der.Data(), static_cast<int>(der.Length()));
    // The remote cipher follows the key just presented, because the RSA test is decrypted with it.
    if (remoteCipher_) remoteCipher_->SetKey(remoteKey_);
}

// Returns false unless high security is in use, since streamKeyMessage_ is created in that mode
// alone and Reset drops it.
bool YSSKeyExchangeC::WholeStreamKey(BinaryBufferC& key) const {
    return streamKeyMessage_ && streamKeyMessage_->Whole(key);
}

// Leads from the public key exchange to the session key phase: role 1 takes the active part, the
// other side the passive one.
void YSSKeyExchangeC::Action_HL_ExchangePKeyOK() {
    if (channel_.local_.EncryptData == 0) channel_.SetInternalEvent(EVENT_NEXT);
    else
        channel_.SetInternalEvent(channel_.role_ == 1 ? EVENT_BEGIN_CREATE_SKEY_ACTIVE
                                                      : EVENT_BEGIN_CREATE_SKEY_PASSIVE);
}

// The peer's key must be the trusted one; the refusal says how to trust a key.
bool YSSKeyExchangeC::RemoteKeyIsTrusted() {
    BinaryBufferC presented;
    remoteKey_.GetPublicDER(presented);
    // The two DER encodings must be equal byte for byte. An empty presented key is refused even
    // when any peer key is accepted, and an empty trusted key matches nothing.
    if (presented.Length() > 0 && (acceptAnyPeerKey_ || (trustedPeerKey_.Length() > 0 && presented == trustedPeerKey_)))
        return true;
    const StringC fingerprint = presented.Length() > 0 ? YSSKeyFingerprint(presented) : StringC("none");
    StringC text = "the peer's public key (SHA-256 " + fingerprint + ") is not trusted: ";
    // The refusal tells two cases apart: no trusted key is available, with the load error if there
    // is one, or the peer presented a different key.
    if (trustedPeerKey_.Length() == 0)
        text +=
            (trustedPeerKeyError_.IsNull() ? StringC(YSS_PEER_KEY_VARIABLE) + " is not set" : trustedPeerKeyError_) +
            "; set " + YSS_PEER_KEY_VARIABLE + " to the DER file of the key to trust";
    else
        text += StringC("it differs from the key given by ") + YSS_PEER_KEY_VARIABLE;
    channel_.SetLastError(YSSE_INVALID_CERTYFICATE, text);
    return false;
}

void YSSKeyExchangeC::Action_HL_RunSubAutomata_ExchangePKey_Active() {
    channel_.exchangePKeyState_ = EXCHANGE_PKEY_STATE_START;
    SleepMs(100);
    // Keys are made before the timer starts, so a slow generation does not use up the phase
    // timeout.
    if (!validKeys_) channel_.GenerateRSAKeys();
    channel_.StartTimer(channel_.local_.PhaseTimeoutSeconds * kSecond);
    channel_.SetInternalExchangePKeyEvent(EXCHANGE_PKEY_EVENT_SEND_RSA_REQ);
}

// Makes its keys if needed and then waits for the peer's RSA request, so no event is raised here.
void YSSKeyExchangeC::Action_HL_RunSubAutomata_ExchangePKey_Passive() {
    channel_.exchangePKeyState_ = EXCHANGE_PKEY_STATE_START;
    if (!validKeys_) {
        DebugPrintLevelMask(4, TRACE_MASK_YSS, "ValidKeys == FALSE -> create keys...\n");
        channel_.GenerateRSAKeys();
    }
    channel_.StartTimer(channel_.local_.PhaseTimeoutSeconds * kSecond);
}

// Both sides: the peer's key is checked again before anything is enciphered with it.
bool YSSKeyExchangeC::StartSessionKeyPhase() {
    channel_.createSKeyState_ = CREATE_SKEY_STATE_START;
    channel_.StartTimer(channel_.local_.PhaseTimeoutSeconds * kSecond);
    if (!RemoteKeyIsTrusted()) {
        // RemoteKeyIsTrusted has already recorded the error text; the peer gets the matching
        // reason, one less than the error code.
        if (channel_.SendDisconnect(YSSE_INVALID_CERTYFICATE - 1))
            channel_.SetInternalCreateSKeyEvent(CREATE_SKEY_EVENT_ERROR);
        return false;
    }
    // The direction is now reversed: data for the peer is encrypted with its public key, and what
    // arrives is decrypted with the own private key. The RSA test ciphers cannot do this, so both
    // are replaced.
    const int mode = RSACipherC::kEncryptPublic | RSACipherC::kDecryptPrivate;
    localCipher_.reset(new (std::nothrow) RSACipherC(localKey_, mode));
    remoteCipher_.reset(new (std::nothrow) RSACipherC(remoteKey_, mode));
    if (!localCipher_ || !remoteCipher_) {
        channel_.SetLastError(YSSE_INTERNAL_ERROR, "out of memory for the RSA ciphers");
        channel_.SetInternalCreateSKeyEvent(CREATE_SKEY_EVENT_ERROR);
        return false;
    }
    return true;
}

void YSSKeyExchangeC::Action_HL_RunSubAutomata_CreateSKey_Active() {
    DebugPrintLevelMask(2, TRACE_MASK_YSS, "Action_HL_RunSubAutomata_CreateSKey_Active : state %s\n",
                        YSSHLStateName(channel_.hlState_));
    SleepMs(100);
    // When the start fails, StartSessionKeyPhase has dealt with the error itself, so the request
    // is just left out.
    if (StartSessionKeyPhase()) channel_.SetInternalCreateSKeyEvent(CREATE_SKEY_EVENT_SEND_STREAM_REQ);
}

void YSSKeyExchangeC::Action_HL_RunSubAutomata_CreateSKey_Passive() {
    DebugPrintLevelMask(2, TRACE_MASK_YSS, "Action_HL_RunSubAutomata_CreateSKey_Passive : state %s\n",
                        YSSHLStateName(channel_.hlState_));
    // The result is not needed: a failure is handled inside, and after a success this side waits
    // for the peer's stream request.
    StartSessionKeyPhase();
    DebugPrintLevelMask(2, TRACE_MASK_YSS,
                        "YSSChannelClass::Action_HL_RunSubAutomata_CreateSKey_Passive(void) state: %s\n",
                        YSSHLStateName(channel_.hlState_));
}

void YSSKeyExchangeC::Action_LL_ExchangePKey_Default() {
    DebugPrintLevelMask(4, TRACE_MASK_YSS, "Action_LL_ExchangePKey_Default\n");
}

// Shared by the request and the confirmation, which differ in the frame type and in the high-level
// state they belong to.
template <typename FrameT>
void YSSKeyExchangeC::SendPublicKey(uint32_t state) {
    BinaryBufferC der;
    if (!localKey_.GetPublicDER(der)) {
        channel_.SetLastError(YSSE_INTERNAL_ERROR, "this side has no RSA key to present");
        channel_.SetInternalExchangePKeyEvent(EXCHANGE_PKEY_EVENT_ERROR);
        return;
    }
    FrameT frame;
    frame.PublicKey().SetData(der.Data(), der.Length());
    // The frame goes out only while the channel is still in the expected state. If the state has
    // changed, nothing is sent and no failure is reported.
    if (channel_.hlState_ == state && !channel_.lower_.SendFrame(frame)) channel_.SendFailed();
}

void YSSKeyExchangeC::Action_LL_ExchangePKey_SendRSAReq() {
    DebugPrintLevelMask(4, TRACE_MASK_YSS, "Action_LL_ExchangePKey_SendRSAReq\n");
    SendPublicKey<YSSRsaReqFrameC>(STATE_EXCHANGE_PUBLIC_KEY_ACTIVE);
}

void YSSKeyExchangeC::Action_LL_ExchangePKey_SendRSAConf() {
    DebugPrintLevelMask(4, TRACE_MASK_YSS, "Action_LL_ExchangePKey_SendRSAConf\n");
    SendPublicKey<YSSRsaConfFrameC>(STATE_EXCHANGE_PUBLIC_KEY_PASSIVE);
}

// The passive side's check of the presented key; Action_LL_ExchangePKey_CheckServerCert makes the
// same check for the active side. RemoteKeyIsTrusted records the reason, and the event picks
// between going on and refusing.
void YSSKeyExchangeC::Action_LL_ExchangePKey_CheckClientCert() {
    DebugPrintLevelMask(4, TRACE_MASK_YSS, "Action_LL_ExchangePKey_CheckClientCert\n");
    channel_.SetInternalExchangePKeyEvent(RemoteKeyIsTrusted() ? EXCHANGE_PKEY_EVENT_NEXT_STATE
                                                               : EXCHANGE_PKEY_EVENT_INVALID_CERT);
}

void YSSKeyExchangeC::Action_LL_ExchangePKey_CheckServerCert() {
    DebugPrintLevelMask(4, TRACE_MASK_YSS, "Action_LL_ExchangePKey_CheckServerCert\n");
    channel_.SetInternalExchangePKeyEvent(RemoteKeyIsTrusted() ? EXCHANGE_PKEY_EVENT_NEXT_STATE
                                                               : EXCHANGE_PKEY_EVENT_INVALID_CERT);
}

// Proves the own private key: the peer's connect random value, encrypted with it.
void YSSKeyExchangeC::Action_LL_ExchangePKey_SendRSATest() {
    DebugPrintLevelMask(4, TRACE_MASK_YSS, "Action_LL_ExchangePKey_SendRSATest\n");
    StringC text;
    // Needs the cipher from ResetCiphers, as the text is encrypted with the own private key. The
    // peer compares it with its own random value.
    if (!localCipher_ || !MakeRsaTestText(*localCipher_, channel_.handshake_.RemoteRandomValue(), &text)) {
        channel_.SetLastError(YSSE_INVALID_RSA_KEY, "this side's RSA key cannot encrypt the RSA test");
        channel_.SetInternalExchangePKeyEvent(EXCHANGE_PKEY_EVENT_ERROR);
        return;
    }
    YSSRsaTestFrameC frame;
    frame.TestText().SetData(text.CStr(), static_cast<unsigned>(text.Length()));
    if (!channel_.lower_.SendFrame(frame)) channel_.SendFailed();
}

// Counterpart of Action_LL_ExchangePKey_SendRSATest: decrypts the peer's text with the public key
// it presented and expects the random value this side drew for the run. A missing cipher counts as
// a failed test.
void YSSKeyExchangeC::Action_LL_ExchangePKey_TestRSATest() {
    DebugPrintLevelMask(4, TRACE_MASK_YSS, "Action_LL_ExchangePKey_TestRSATest\n");
    const bool passed =
        remoteCipher_ && CheckRsaTestText(*remoteCipher_, rsaTestText_, channel_.handshake_.OwnRandomValue());
    channel_.SetInternalExchangePKeyEvent(passed ? EXCHANGE_PKEY_EVENT_NEXT_STATE : EXCHANGE_PKEY_EVENT_INVALID_KEY);
}

void YSSKeyExchangeC::Action_LL_ExchangePKey_SendRSAOK() {
    DebugPrintLevelMask(4, TRACE_MASK_YSS, "Action_LL_ExchangePKey_SendRSAOK\n");
    YSSRsaTestOkFrameC frame;
    if (!channel_.lower_.SendFrame(frame)) {
        channel_.SendFailed();
        return;
    }
    channel_.SetInternalExchangePKeyEvent(EXCHANGE_PKEY_EVENT_NEXT_STATE);
}

void YSSKeyExchangeC::Action_LL_ExchangePKey_SetNextState() {
    channel_.SetInternalExchangePKeyEvent(EXCHANGE_PKEY_EVENT_NEXT_STATE);
}

// Ends the phase: the timer is stopped before the high-level event, so it cannot expire in the
// next phase.
void YSSKeyExchangeC::Action_LL_ExchangePKey_SetHLEvent_OK() {
    channel_.StopTimer();
    channel_.SetInternalEvent(EVENT_NEGOTIATION_OK);
}

void YSSKeyExchangeC::Action_LL_ExchangePKey_SetHLEvent_Error() { channel_.SetInternalEvent(EVENT_ERROR); }

void YSSKeyExchangeC::Action_LL_ExchangePKey_HandleTimeout() {
    channel_.SetTimeoutError("exchanging the public keys", channel_.local_.PhaseTimeoutSeconds);
    channel_.SetInternalExchangePKeyEvent(EXCHANGE_PKEY_EVENT_ERROR);
}

void YSSKeyExchangeC::Action_LL_ExchangePKey_SendDisconnectReq_IvalidCert() {
    // The detailed text from RemoteKeyIsTrusted, with the fingerprint, is kept. The plain error is
    // set only if another one is recorded.
    if (channel_.lastError_ != YSSE_INVALID_CERTYFICATE) channel_.SetLastError(YSSE_INVALID_CERTYFICATE);
    if (channel_.SendDisconnect(YSSE_INVALID_CERTYFICATE - 1))
        channel_.SetInternalExchangePKeyEvent(EXCHANGE_PKEY_EVENT_ERROR);
}

void YSSKeyExchangeC::Action_LL_ExchangePKey_SendDisconnectReq_IvalidKey() {
    channel_.SetLastError(YSSE_INVALID_RSA_KEY,
                 "the peer failed the RSA test: it does not hold the private key of the public key it presented");
    if (channel_.SendDisconnect(YSSE_INVALID_RSA_KEY - 1))
        channel_.SetInternalExchangePKeyEvent(EXCHANGE_PKEY_EVENT_ERROR);
}

void YSSKeyExchangeC::Action_LL_ExchangePKey_HandleDisconnectReq() {
    channel_.SetInternalExchangePKeyEvent(EXCHANGE_PKEY_EVENT_ERROR);
}

void YSSKeyExchangeC::Action_LL_CreateSKey_Default() {
    DebugPrintLevelMask(4, TRACE_MASK_YSS, "Action_LL_CreateSKey_Default\n");
}

// Made once in a run and then reused, because the random value sent to the peer must be the one
// that goes into the session key. The server already needs it in Action_LL_CreateSKey_CheckSeed,
// before it sends its confirmation. The creation time 0 stands for now.
bool YSSKeyExchangeC::MakeLocalInitString() {
    if (localInitString_) return true;
    localStreamRandValue_ = CreateStreamRandValue(channel_.handshake_.RemoteRandomValue());
    localInitString_.reset(new (std::nothrow) YSSInitStringClass(localStreamRandValue_, channel_.local_.Key, 0));
    return localInitString_ != nullptr;
}

// The own init string under the peer's public key.
bool YSSKeyExchangeC::SendInitString(uint8_t code) {
    if (!MakeLocalInitString() || !remoteCipher_) return false;
    // The buffer is sized for the encrypted form of the 24 plain bytes; a size of 0 or less means
    // that the cipher cannot encrypt.
    const int size = remoteCipher_->EncryptedSize(YSSInitStringClass::EncodedSize());
    const unsigned char* plain = localInitString_->Message();
    if (size <= 0 || plain == nullptr) return false;
    std::vector<unsigned char> sealed(static_cast<size_t>(size), 0);
    remoteCipher_->Reset();
    const int produced = remoteCipher_->Encrypt(plain, YSSInitStringClass::EncodedSize(), sealed.data(), size, 1);
    if (produced <= 0) return false;
    // Any code other than YFC_STREAMREQ is sent as a confirmation.
    if (code == YFC_STREAMREQ) {
        YSSStreamReqFrameC frame;
        frame.InitString().SetData(sealed.data(), static_cast<unsigned>(produced));
        return channel_.lower_.SendFrame(frame);
    }
    YSSStreamConfFrameC frame;
    frame.InitString().SetData(sealed.data(), static_cast<unsigned>(produced));
    return channel_.lower_.SendFrame(frame);
}

void YSSKeyExchangeC::Action_LL_CreateSKey_SendStreamReq() {
    DebugPrintLevelMask(2, TRACE_MASK_YSS, "Action_LL_CreateSKey_SendStreamReq\n");
    if (!SendInitString(YFC_STREAMREQ)) channel_.SendFailed();
}

void YSSKeyExchangeC::Action_LL_CreateSKey_SendStreamConf() {
    DebugPrintLevelMask(4, TRACE_MASK_YSS, "Action_LL_CreateSKey_SendStreamConf\n");
    if (!SendInitString(YFC_STREAMCONF)) {
        channel_.SendFailed();
        return;
    }
    channel_.SetInternalCreateSKeyEvent(CREATE_SKEY_EVENT_NEXT_STATE);
}

// Decrypts the peer's init string with the own private key and checks its form, digest and age.
// Every failure raises the same event, so the peer is not told which of the checks failed.
void YSSKeyExchangeC::Action_LL_CreateSKey_CheckSeed() {
    DebugPrintLevelMask(4, TRACE_MASK_YSS, "Action_LL_CreateSKey_CheckSeed()\n");
    const int length = static_cast<int>(receivedInitString_.Length());
    const int room = localCipher_ ? localCipher_->DecryptedSize(length) : 0;
    // The extra byte keeps the vector from being empty when there is no cipher or no room, so
    // data() still has storage behind it.
    std::vector<unsigned char> plain(static_cast<size_t>(room) + 1, 0);
    int produced = 0;
    if (room > 0) {
        localCipher_->Reset();
        produced = localCipher_->Decrypt(receivedInitString_.Data(), length, plain.data(), room, 1);
    }
    // The string is used up, so a later check cannot pass on the same bytes without a new frame.
    receivedInitString_.Assign(nullptr, 0);
    YSSInitStringClass received(channel_.local_.Key);
    const BinaryBufferC bytes(plain.data(), static_cast<unsigned>(produced > 0 ? produced : 0));
    // Exactly 24 bytes must come out; a shorter or longer result is refused before its fields are
    // used.
    if (produced != YSSInitStringClass::EncodedSize() || received.DecodeFrom(bytes) != 0 || !MakeLocalInitString()) {
        channel_.SetInternalCreateSKeyEvent(CREATE_SKEY_EVENT_INVALID_SEED);
        return;
    }
    // Rebuilds the string from the received value and time with the own frame key. If the peer
    // used another key or a byte was changed, the digests differ and Compare fails.
    const YSSInitStringClass expected(received.RandomValue(), channel_.local_.Key, received.CreationTime());
    // A tolerance of 300 accepts a string created 300 s before or after the local clock and
    // refuses 301; a tolerance of 0 skips the time check.
    if (!YSSInitStringClass::Compare(expected, received, channel_.local_.SeedTolerance)) {
        channel_.SetInternalCreateSKeyEvent(CREATE_SKEY_EVENT_INVALID_SEED);
        return;
    }
    channel_.SetInternalCreateSKeyEvent(CREATE_SKEY_EVENT_NEXT_STATE);
    remoteStreamRandValue_ = received.RandomValue();
}

// Derives the session key from the exchanged random values and keys both data ciphers, then writes
// the text for the stream test. Both stream random values must be known by now.
void YSSKeyExchangeC::Action_LL_CreateSKey_CreateKeyAndMessage() {
    if (channel_.local_.HighSecurity) {
        // Both numbers are the client's stream random value.
        const uint32_t a = channel_.role_ == 1 ? localStreamRandValue_ : remoteStreamRandValue_;
        // High security begins with the first half of the key; the second half takes over in the
        // middle of the stream test.
        streamKeyMessage_ = CreateStreamKeyMessage(a, a, channel_.local_.Key);
        BinaryBufferC k1;
        if (streamKeyMessage_ && streamKeyMessage_->FirstHalf(k1)) {
            DebugPrintLevelMask(3, TRACE_MASK_YSS, "Action_LL_CreateSKey_CreateKeyAndMessage: K1\n");
            channel_.data_.KeyBothCiphers(k1);
        }
    } else {
        // Each side passes its own value first, so CreateStreamKey has to give the same key for
        // both orders.
        streamKey_ = CreateStreamKey(localStreamRandValue_, remoteStreamRandValue_, channel_.local_.Key);
        uint8_t bytes[4];
        StreamKeyBytes(streamKey_, bytes);
        channel_.data_.KeyBothCiphers(BinaryBufferC(bytes, sizeof bytes));
    }
    char text[64];
    // The text holds the peer's connect random value, the object number, the time and a random
    // number. The value is printed as signed, so ffffffff appears as -1. snprintf cuts the text at
    // 63 characters if need be, and strlen then counts what was kept.
    std::snprintf(text, sizeof text, "%ld,%ld,%ld,%ld",
                  static_cast<long>(static_cast<int32_t>(channel_.handshake_.RemoteRandomValue())),
                  static_cast<long>(channel_.objectNumber_), static_cast<long>(std::time(nullptr)),
                  static_cast<long>(std::rand()));
    localTestStreamMessage_.Assign(text, static_cast<unsigned>(std::strlen(text)));
}

void YSSKeyExchangeC::Action_LL_CreateSKey_CreateKeyAndSendStreamTest() {
    Action_LL_CreateSKey_CreateKeyAndMessage();
    // A copy is encrypted, because Action_LL_CreateSKey_CheckStreamKey needs the plain text to
    // compare with the peer's echo.
    BinaryBufferC message = localTestStreamMessage_;
    channel_.data_.Encrypt(message);
    YSSStreamTestFrameC frame;
    frame.Message1().SetData(message.Data(), message.Length());
    if (!channel_.lower_.SendFrame(frame)) channel_.SendFailed();
}

// Answers the client's test with two messages: the own text as Message2, encrypted first, and the
// echo of the client's text as Message1. With high security the change to the second key half
// falls between them. HandleStreamTest on the client undoes exactly this order, so neither side
// can be changed alone.
void YSSKeyExchangeC::Action_LL_CreateSKey_SendStreamTestServer() {
    BinaryBufferC own = localTestStreamMessage_;
    channel_.data_.Encrypt(own);
    BinaryBufferC k2;
    if (channel_.local_.HighSecurity && streamKeyMessage_ && streamKeyMessage_->SecondHalf(k2)) {
        DebugPrintLevelMask(3, TRACE_MASK_YSS, "Action_LL_CreateSKey_SendStreamTestServer: K2\n");
        channel_.data_.KeyBothCiphers(k2);
    }
    BinaryBufferC echo = remoteTestStreamMessage_;
    channel_.data_.Encrypt(echo);
    YSSStreamTestFrameC frame;
    frame.Message1().SetData(echo.Data(), echo.Length());
    frame.Message2().SetData(own.Data(), own.Length());
    if (!channel_.lower_.SendFrame(frame)) channel_.SendFailed();
}

void YSSKeyExchangeC::Action_LL_CreateSKey_CheckStreamKey() {
    DebugPrintLevelMask(4, TRACE_MASK_YSS, "YSSChannelClass::Action_LL_CreateSKey_CheckStreamKey\n");
    // The length test keeps two empty buffers from passing as a match when no text was made or no
    // echo came back.
    if (localTestStreamMessage_.Length() > 0 && localTestStreamMessage_ == localTestStreamMessageRep_) {
        channel_.SetInternalCreateSKeyEvent(CREATE_SKEY_EVENT_NEXT_STATE);
        return;
    }
    channel_.SetLastError(YSSE_INVALID_STREAM_KEY, StreamKeyMismatch());
    channel_.SetInternalCreateSKeyEvent(CREATE_SKEY_EVENT_INVALID_STREAM);
}

// Last step of the client: it returns the server's text as Message2 and leaves Message1 empty. By
// then its ciphers use the second key half if high security is on.
void YSSKeyExchangeC::Action_LL_CreateSKey_SendStreamTestClient() {
    BinaryBufferC echo = remoteTestStreamMessage_;
    channel_.data_.Encrypt(echo);
    YSSStreamTestFrameC frame;
    frame.Message2().SetData(echo.Data(), echo.Length());
    if (!channel_.lower_.SendFrame(frame)) channel_.SendFailed();
}

void YSSKeyExchangeC::Action_LL_CreateSKey_SendStreamTestOK() {
    DebugPrintLevelMask(2, TRACE_MASK_YSS, "YSSChannelClass::Action_LL_CreateSKey_SendStreamTestOK(void)\n");
    YSSStreamTestOkFrameC frame;
    if (!channel_.lower_.SendFrame(frame)) {
        channel_.SendFailed();
        return;
    }
    channel_.SetInternalCreateSKeyEvent(CREATE_SKEY_EVENT_NEXT_STATE);
}

void YSSKeyExchangeC::Action_LL_CreateSKey_SetNextState() {
    channel_.SetInternalCreateSKeyEvent(CREATE_SKEY_EVENT_NEXT_STATE);
}

// The switch to the raw stream waits until the stream test is over, since the exchange up to here
// depends on frames, and it comes before the higher level is told.
void YSSKeyExchangeC::Action_LL_CreateSKey_SetHLEvent_OK() {
    channel_.StopTimer();
    if (channel_.local_.ModeByte == 1) channel_.lower_.SwitchToRawStream();
    channel_.SetInternalEvent(EVENT_NEGOTIATION_OK);
}

void YSSKeyExchangeC::Action_LL_CreateSKey_SetHLEvent_Error() { channel_.SetInternalEvent(EVENT_ERROR); }

// Records the phase that ran out of time and then ends it through the error event, without sending
// a disconnect.
void YSSKeyExchangeC::Action_LL_CreateSKey_HandleTimeout() {
    channel_.SetTimeoutError("creating the session key", channel_.local_.PhaseTimeoutSeconds);
    channel_.SetInternalCreateSKeyEvent(CREATE_SKEY_EVENT_ERROR);
}

void YSSKeyExchangeC::Action_LL_CreateSKey_HandleDisconnectReq() {
    channel_.SetInternalCreateSKeyEvent(CREATE_SKEY_EVENT_ERROR);
}

void YSSKeyExchangeC::Action_LL_CreateSKey_SendDisconnectReq_IvalidSeed() {
    channel_.SetLastError(YSSE_INVALID_SEED,
                          StringC("the peer's initialisation string failed its check: the two sides use "
                                  "different frame keys (") +
                              YSS_FRAME_KEY_VARIABLE + "), or their clocks differ too much");
    if (channel_.SendDisconnect(YSSE_INVALID_SEED - 1)) channel_.SetInternalCreateSKeyEvent(CREATE_SKEY_EVENT_ERROR);
}

void YSSKeyExchangeC::Action_LL_CreateSKey_SendDisconnectReq_IvalidStreamKey() {
    // An error already set by Action_LL_CreateSKey_CheckStreamKey is kept; otherwise the same text
    // is filled in.
    if (channel_.lastError_ != YSSE_INVALID_STREAM_KEY)
        channel_.SetLastError(YSSE_INVALID_STREAM_KEY, StreamKeyMismatch());
    if (channel_.SendDisconnect(YSSE_INVALID_STREAM_KEY - 1))
        channel_.SetInternalCreateSKeyEvent(CREATE_SKEY_EVENT_ERROR);
}

// The messages are deciphered in the order the peer enciphered them.
void YSSKeyExchangeC::HandleStreamTest(YSSFrameC& frame) {
    // The cast is not checked at run time, so the caller must pass a stream test frame.
    auto& test = static_cast<YSSStreamTestFrameC&>(frame);
    BinaryBufferC message1 = ArrayBytes(test.Message1());
    BinaryBufferC message2 = ArrayBytes(test.Message2());
    if (channel_.role_ == 1) {
        // For the client, Message2 is the server's own text under the first key. It has to be
        // decrypted before the key changes, and the echo in Message1 after it.
        channel_.data_.Decrypt(message2);
        remoteTestStreamMessage_ = message2;
        // Only the high-security mode moves on to the second key half.
        BinaryBufferC k2;
        if (channel_.local_.HighSecurity == 1 && streamKeyMessage_ && streamKeyMessage_->SecondHalf(k2)) {
            DebugPrintLevelMask(3, TRACE_MASK_YSS, "Handle_YFC_STREAMTEST_Client HS: K2\n");
            channel_.data_.KeyBothCiphers(k2);
        }
        channel_.data_.Decrypt(message1);
        localTestStreamMessageRep_ = message1;
    } else if (channel_.role_ == 2) {
        // The server gets two frames: the first brings the client's text as Message1, the second
        // its echo as Message2. Skipping an empty message keeps the second frame from overwriting
        // the text saved from the first.
        if (message1.Length() > 0) {
            channel_.data_.Decrypt(message1);
            remoteTestStreamMessage_ = message1;
        }
        if (message2.Length() > 0) {
            channel_.data_.Decrypt(message2);
            localTestStreamMessageRep_ = message2;
        }
    }
}
