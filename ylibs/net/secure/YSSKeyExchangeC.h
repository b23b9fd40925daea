#pragma once

#include <cstdint>
#include <memory>

#include "foundation/BinaryBufferC.h"
#include "foundation/StringC.h"
#include "net/secure/RSACipherC.h"
#include "net/secure/RSAKeyC.h"
#include "net/secure/YSSInitStringClass.h"
#include "net/secure/YSSStreamKeyMessageC.h"

class YSSChannelClass;
class YSSFrameC;

// The key exchange of the secure channel: the RSA key pairs, the check of
// the peer's key against the trusted one, the RSA test, and the session key
// made from both sides' init strings and proved by the stream test.
class YSSKeyExchangeC {
public:
    explicit YSSKeyExchangeC(YSSChannelClass& channel) : channel_(channel) {}

    // The trusted peer key from the settings.
    void LoadTrustedPeerKey();
    // A new run: the peer's key and every value of the last run are forgotten.
    void Reset();
    // Both RSA ciphers made again; false when out of memory.
    bool ResetCiphers();

    // Owner operations, under the channel lock.
    bool GenerateKeys(uint32_t bits);
    bool SetKey(const RSAKeyC& key);
    bool GetKey(RSAKeyC* key) const;
    void SetTrustedPeerKey(const BinaryBufferC& der);
    void SetAcceptAnyPeerKey(bool accept) { acceptAnyPeerKey_ = accept; }
    bool OwnPublicKey(BinaryBufferC& der) const;

    // Received frames.
    void RemoteKeyReceived(const BinaryBufferC& der);
    void RsaTestReceived(const StringC& text) { rsaTestText_ = text; }
    void InitStringReceived(const BinaryBufferC& bytes) { receivedInitString_ = bytes; }
    void HandleStreamTest(YSSFrameC& frame);
    // The whole high-security stream key, once made.
    bool WholeStreamKey(BinaryBufferC& key) const;

    // Actions.
    void Action_HL_ExchangePKeyOK();
    void Action_HL_RunSubAutomata_ExchangePKey_Active();
    void Action_HL_RunSubAutomata_ExchangePKey_Passive();
    void Action_HL_RunSubAutomata_CreateSKey_Active();
    void Action_HL_RunSubAutomata_CreateSKey_Passive();
    void Action_LL_ExchangePKey_Default();
    void Action_LL_ExchangePKey_SendRSAReq();
    void Action_LL_ExchangePKey_SendRSAConf();
    void Action_LL_ExchangePKey_CheckClientCert();
    void Action_LL_ExchangePKey_CheckServerCert();
    void Action_LL_ExchangePKey_SendRSATest();
    void Action_LL_ExchangePKey_TestRSATest();
    void Action_LL_ExchangePKey_SendRSAOK();
    void Action_LL_ExchangePKey_SetNextState();
    void Action_LL_ExchangePKey_SetHLEvent_OK();
    void Action_LL_ExchangePKey_SetHLEvent_Error();
    void Action_LL_ExchangePKey_HandleTimeout();
    void Action_LL_ExchangePKey_SendDisconnectReq_IvalidCert();
    void Action_LL_ExchangePKey_SendDisconnectReq_IvalidKey();
    void Action_LL_ExchangePKey_HandleDisconnectReq();
    void Action_LL_CreateSKey_Default();
    void Action_LL_CreateSKey_SendStreamReq();
    void Action_LL_CreateSKey_SendStreamConf();
    void Action_LL_CreateSKey_CheckSeed();
    void Action_LL_CreateSKey_CreateKeyAndMessage();
    void Action_LL_CreateSKey_CreateKeyAndSendStreamTest();
    void Action_LL_CreateSKey_SendStreamTestServer();
    void Action_LL_CreateSKey_CheckStreamKey();
    void Action_LL_CreateSKey_SendStreamTestClient();
    void Action_LL_CreateSKey_SendStreamTestOK();
    void Action_LL_CreateSKey_SetNextState();
    void Action_LL_CreateSKey_SetHLEvent_OK();
    void Action_LL_CreateSKey_SetHLEvent_Error();
    void Action_LL_CreateSKey_HandleTimeout();
    void Action_LL_CreateSKey_HandleDisconnectReq();
    void Action_LL_CreateSKey_SendDisconnectReq_IvalidSeed();
    void Action_LL_CreateSKey_SendDisconnectReq_IvalidStreamKey();

private:
    static constexpr uint32_t kSecond = 1000;
    bool RemoteKeyIsTrusted();
    // Presents this side's public key in a FrameT, sent only while the HL state is state.
    template <typename FrameT>
    void SendPublicKey(uint32_t state);
    bool StartSessionKeyPhase();
    bool MakeLocalInitString();
    bool SendInitString(uint8_t code);

    YSSChannelClass& channel_;
    uint32_t validKeys_ = 0;
    RSAKeyC localKey_;
    RSAKeyC remoteKey_;
    std::unique_ptr<RSACipherC> localCipher_;
    std::unique_ptr<RSACipherC> remoteCipher_;
    BinaryBufferC trustedPeerKey_;
    StringC trustedPeerKeyError_;
    bool acceptAnyPeerKey_ = false;

    // Values of the current run.
    StringC rsaTestText_;
    BinaryBufferC receivedInitString_;
    std::unique_ptr<YSSInitStringClass> localInitString_;
    uint32_t localStreamRandValue_ = 0;
    uint32_t remoteStreamRandValue_ = 0;
    uint32_t streamKey_ = 0;
    std::unique_ptr<YSSStreamKeyMessageC> streamKeyMessage_;
    BinaryBufferC localTestStreamMessage_;
    BinaryBufferC remoteTestStreamMessage_;
    BinaryBufferC localTestStreamMessageRep_;
};
