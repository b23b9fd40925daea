#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>

#include "foundation/BinaryBufferC.h"
#include "foundation/CriticalSectionClass.h"
#include "foundation/EventClass.h"
#include "foundation/EventQueueC.h"
#include "foundation/MultBasicSemClass.h"
#include "foundation/StringC.h"
#include "foundation/ThreadClass.h"
#include "foundation/WaitableTimerClass.h"
#include "foundation/YBufferC.h"
#include "net/secure/RSACipherC.h"
#include "net/secure/RSAKeyC.h"
#include "net/secure/StreamCipherC.h"
#include "net/secure/YSSAutomatonTable.h"
#include "net/secure/YSSInitStringClass.h"
#include "net/secure/YSSParametersC.h"
#include "net/secure/YSSStreamKeyMessageC.h"
#include "net/transport/ChannelBaseClass.h"

class YSSFrameC;

// Bytes sent and received through a secure channel.
struct YSSTransferCountsC {
    uint32_t sent = 0;
    uint32_t received = 0;
};

// The YSS secure channel between a transport (the TCP connection) and its
// user (the OEP link). Registered on the transport like any channel, it runs
// the YSS handshake on its own thread (five table-driven automata), then
// carries the user's data enciphered with RC4.
//
// Upwards it is a message-mode channel: Open, Send, Receive, ReceiveResponse,
// GetEvent (CH_OPENED when the handshake is done, CH_DATA_IND, CH_DATA_CONF,
// CH_CUSTOM with a result for GetResult, CH_CLOSED). Downwards the transport
// calls PutData and the Post operations; they only queue, never taking the
// channel lock, so the transport may hold its own lock while calling them.
class YSSChannelClass : public ChannelBaseClass, public ThreadClass {
public:
    // Draws a connect random value; tests force roles and ties with it.
    using RandomSourceF = std::function<uint32_t()>;

    static constexpr uint32_t kChannelSize = 28672;
    // Largest user packet: a data frame is at most 65535 bytes.
    static constexpr uint32_t kMaxSendLength = 65530;

    explicit YSSChannelClass(uintptr_t key);
    ~YSSChannelClass() override;

    // Channel interface, upper face.
    void SetTransport(CommunicationBaseClass* transport) override;
    uint32_t GetEvent(uint32_t* parameter) override;
    // Queues a copy; true when the channel is ready and the send was started.
    // Before that the data waits and goes out when the channel opens.
    int32_t Send(const uint8_t* data, uint32_t length, uint32_t handle, uint32_t extra) override;
    // A record longer than *length stays queued; *length then tells its size.
    bool Receive(uint8_t* buffer, uint32_t* length, uint32_t* handle, uint32_t* extra) override;
    bool ReceiveResponse(uint32_t handle) override;
    // Starts the handshake; false when the queue refuses or a setting is malformed.
    bool Open(const void* openData) override;
    bool GetInfo(void* info) override;
    bool Close() override;
    int32_t Flush() override;
    int32_t EnableRead() override;
    int32_t EndOfTransfer(uint32_t value) override;
    void PostOpened() override;
    void PostClosed() override;
    void PostEOT() override;
    uint32_t BytesAvailable() override;
    // Lower face: the transport's received bytes and events.
    int32_t PutData(const uint8_t* data, int32_t length, uint32_t handle, uint32_t extra) override;
    void PostDataConf(uint32_t handle) override;
    void PostEvent(uint32_t code, uint32_t parameter) override;

    // Lower face: towards the transport.
    int32_t LowerSend(const uint8_t* data, uint32_t length, uint32_t handle, uint32_t extra, uint8_t* busy);
    bool LowerReceive(uint8_t* buffer, uint32_t* length, uint32_t* handle);
    bool LowerConfirm(uint32_t handle);

    // The oldest result announced with CH_CUSTOM (1: the channel failed).
    bool GetResult(uint32_t* result);
    bool GetParameters(YSSParametersC* parameters);
    bool SetParameters(const YSSParametersC* parameters);
    YSSTransferCountsC GetTransferCounts(YSSTransferCountsC* counts);
    uint32_t GetLastError();
    // The last error as text for the user, e.g. why a peer key was refused.
    StringC GetLastErrorText();
    bool GenerateRSAKeys();
    bool SetRSAKey(const RSAKeyC* key);
    bool GetRSAKey(RSAKeyC* key);
    // The public key (PKCS#1 DER) the peer must present; replaces the one
    // read from ORDOPARAM_YSS_PEER_KEY at construction.
    bool SetTrustedPeerKey(const uint8_t* der, uint32_t length);
    // Test-only: accepts whatever public key the peer presents (the test
    // server, whose clients make a fresh key per link). Off by default; a
    // client never sets it.
    void SetAcceptAnyPeerKey(bool accept);
    void SetRandomSource(RandomSourceF source);
    bool OpenSentCapture(const char* path);
    void CloseSentCapture();
    bool OpenReceivedCapture(const char* path);
    void CloseReceivedCapture();

    // Thread: Run is the protocol loop; Stop sets its stop event.
    void Run() override;
    int Stop() override;

private:
    friend struct YSSAutomatonTable;

    // Keys of the thread's wait set.
    enum : uintptr_t {
        KEY_STOP = 1,
        KEY_TIMER = 2,
        KEY_USER_COMMAND = 3,
        KEY_HL = 4,
        KEY_CONNECTING = 5,
        KEY_NEGOTIATION = 6,
        KEY_EXCHANGE_PKEY = 7,
        KEY_CREATE_SKEY = 8,
        KEY_MORE_DATA = 9,
        KEY_INCOMING = 10,
        KEY_LOWER_EVENT = 11,
    };

    struct LowerEventC {
        uint32_t code = 0;
        uint32_t parameter = 0;
    };
    struct DataRecordC {
        uint32_t handle = 0;
        BinaryBufferC data;
    };
    // One automaton as its runner sees it.
    struct AutomatonC {
        EventQueueC<uint32_t>* queue;
        std::atomic<uint32_t>* state;
        const YSSTransitionC* table;
        uint32_t states;
        uint32_t events;
        const char* (*stateName)(uint32_t);
        const char* (*eventName)(uint32_t);
        const char* runner;
    };
    enum class SendResultE { Accepted, Busy, Failed };

    // The transport confirms a refusal frame under this handle; user data never uses it.
    static constexpr uint32_t kRefusalHandle = 0xFFFFFFFEu;

    // Construction and the thread (YSSChannelClass.cpp).
    bool Build();
    void SeedRandomGenerator();
    // False when RC4 cannot be keyed (no legacy provider).
    bool ResetSession();
    bool ResetCiphers();
    uint32_t DrawRandomValue();
    bool RunOneStep();
    bool RunStep(const AutomatonC& automaton);
    void Dispatch(uintptr_t key);
    void UserCommandAction();
    void TimerExpired();
    void FrameSent();
    void StartTimer(uint32_t milliseconds);
    void StopTimer();
    void SetLastError(uint32_t code, const StringC& text = StringC());
    void SetTimeoutError(const char* phase, uint32_t seconds);
    void ReportResult(uint32_t value);
    void SignalEvent_Export(uint32_t code, uint32_t parameter);
    void SetInternalEvent(uint32_t event);
    void SetInternalConnectingEvent(uint32_t event);
    void SetInternalNegotiationEvent(uint32_t event);
    void SetInternalExchangePKeyEvent(uint32_t event);
    void SetInternalCreateSKeyEvent(uint32_t event);
    uint32_t NextExportHandle();

    // Reception and the data path (YSSChannelReceive.cpp).
    void ChannelAction();
    void Private_Receive();
    void PassThrough(const uint8_t* data, uint32_t length);
    void IncomingDataAction();
    void MoreDataAction();
    uint32_t GetNextFrame();
    uint32_t TakeBufferedStream();
    uint32_t HandleFrame(uint8_t code);
    void DropIncoming();
    bool FrameExpected(uint8_t code) const;
    void RaiseBadCRC(uint8_t code);
    void ApplyFrame(YSSFrameC& frame);
    void HandleDisconnectReq(YSSFrameC& frame);
    void HandleStreamTest(YSSFrameC& frame);
    void HandleDataPacket(const uint8_t* data, uint32_t length);
    void DeliverPiece(const uint8_t* data, uint32_t length, uint32_t handle);
    void ExportRecord(DataRecordC& record);
    void DataConfReceived(uint32_t handle);
    bool TakeFrameBeforeClose();
    void LowerClosed();
    bool Private_Encrypt(BinaryBufferC& bytes);
    bool Private_Decrypt(BinaryBufferC& bytes);
    bool RunCipher(StreamCipherC& cipher, BinaryBufferC& bytes);
    void Capture(FILE* file, const uint8_t* data, uint32_t length);

    // Lower face helpers (YSSChannelLower.cpp).
    void DropLowerPackets();

    // Sending frames and data (YSSChannelActions.cpp).
    bool SendFrame(YSSFrameC& frame, uint32_t handle = 0);
    void SendFailed(uint32_t code = YSSE_COMMUNICATION_ERROR);
    bool SendValueFrame(uint8_t code, uint32_t value, uint32_t handle = 0);
    bool SendRefusal(uint32_t reason);
    bool SendDisconnect(uint32_t reason);
    void RefusalConfirmed();
    void FinishFailure();
    void CloseTransport();
    SendResultE SendUserRecord(const DataRecordC& record);
    void UserRecordSent(const DataRecordC& record);
    void ArmSendRetry();
    void SwitchToRawStream();
    void KeyBothCiphers(const BinaryBufferC& key);
    bool RemoteKeyIsTrusted();
    bool MakeLocalInitString();
    bool SendInitString(uint8_t code);

    // Actions of the tables, HL, Connecting and Negotiation (YSSChannelActions.cpp).
    void Action_Nothing();
    void Action_HL_Default();
    void Action_HL_PreapareToConnect();
    void Action_HL_RunSubAutomata_Connecting();
    void Action_HL_RunSubAutomata_Negotiation_Active();
    void Action_HL_RunSubAutomata_Negotiation_Passive();
    void Action_HL_RunSubAutomata_ExchangePKey_Active();
    void Action_HL_RunSubAutomata_ExchangePKey_Passive();
    void Action_HL_RunSubAutomata_CreateSKey_Active();
    void Action_HL_RunSubAutomata_CreateSKey_Passive();
    void Action_HL_NegotiationOK();
    void Action_HL_ExchangePKeyOK();
    void Action_HL_SetExtEvent_ChannelOpened();
    void Action_HL_SetExtEvent_Error();
    void Action_HL_UserSend();
    void Action_HL_UserSendRetry();
    void Action_LL_Connecting_Default();
    void Action_LL_Connecting_SendConnectIndication();
    void Action_LL_Connecting_AnswerConnectIndication();
    void Action_LL_Connecting_SetSessionId();
    void Action_LL_Connecting_CheckRole();
    void Action_LL_Connecting_SendConnectReq();
    void Action_LL_Connecting_EarlyConnectReq();
    void Action_LL_Connecting_CheckSessionId();
    void Action_LL_Connecting_SendConnectConf();
    void Action_LL_Connecting_HandleConnectConf();
    void Action_LL_SetHLEvent_OK();
    void Action_LL_SetHLEvent_Error();
    void Action_LL_Connecting_SendDisconnectReq();
    void Action_LL_Connecting_HandleDisconnectReq();
    void Action_LL_Connecting_HandleTimeout();
    void Action_LL_Connecting_TimeoutError();
    void Action_LL_Negotiation_Default();
    void Action_LL_Negotiation_SendOptionsReq();
    void Action_LL_Negotiation_CheckOptions();
    void Action_LL_Negotiation_SendOptionsOK();
    void Action_LL_Negotiation_SetNextState();
    void Action_LL_Negotiation_SendDisconnectReq();
    void Action_LL_Negotiation_SetHLEvent_OK();
    void Action_LL_Negotiation_SetHLEvent_Error();
    void Action_LL_Negotiation_SetHLEvent_Error_From_Frame();
    void Action_LL_Negotiation_SetTimeout_Error();

    // Actions of ExchangePKey and CreateSKey (YSSChannelKeyActions.cpp).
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
    bool StartSessionKeyPhase();

    // The thread's wait set and what it waits on.
    MultBasicSemClass waitSet_;
    EventClass stopEvent_{KEY_STOP};
    WaitableTimerClass timer_{KEY_TIMER};
    EventQueueC<uint32_t> userCommands_{KEY_USER_COMMAND};
    EventQueueC<uint32_t> hlEvents_{KEY_HL};
    EventQueueC<uint32_t> connectingEvents_{KEY_CONNECTING};
    EventQueueC<uint32_t> negotiationEvents_{KEY_NEGOTIATION};
    EventQueueC<uint32_t> exchangePKeyEvents_{KEY_EXCHANGE_PKEY};
    EventQueueC<uint32_t> createSKeyEvents_{KEY_CREATE_SKEY};
    EventClass moreData_{KEY_MORE_DATA};
    YBufferC incoming_{KEY_INCOMING, 8192, 1, 128};
    EventQueueC<LowerEventC> lowerEvents_{KEY_LOWER_EVENT};
    bool threadStarted_ = false;

    // Lists between the threads, each under its own lock.
    EventQueueC<DataRecordC> userSendQueue_;
    EventQueueC<DataRecordC> retryQueue_;
    EventQueueC<DataRecordC> exportData_;
    EventQueueC<uint32_t> handleList_;       // exported, not yet confirmed by the user
    EventQueueC<uint32_t> lowerResponses_;   // taken from below, not yet confirmed to the transport
    EventQueueC<DataRecordC> pending_;       // received before the channel was ready
    EventQueueC<uint32_t> results_;

    // Held by the thread for each step, by Send for its state check and by
    // the operations that use the transport.
    CriticalSectionClass channelLock_;

    // Automata.
    std::atomic<uint32_t> hlState_{STATE_START};
    std::atomic<uint32_t> connectingState_{0};
    std::atomic<uint32_t> negotiationState_{0};
    std::atomic<uint32_t> exchangePKeyState_{0};
    std::atomic<uint32_t> createSKeyState_{0};

    std::atomic<uint32_t> lastError_{YSSE_UKNOWN};
    StringC lastErrorText_;
    uint32_t role_ = 0;  // 0 none, 1 client, 2 server
    uint32_t validKeys_ = 0;
    uint32_t onlyFrames_ = 1;
    bool frameNeedsMore_ = false;  // the frame at the front of the incoming buffer is incomplete
    bool sendPending_ = false;
    // A refusal frame not yet confirmed: the failure waits for it before the transport closes.
    bool refusalUnconfirmed_ = false;
    uint32_t exportHandle_ = 1;
    YSSTransferCountsC counts_;

    YSSParametersC ownerParameters_;  // as the owner set them; each run starts from them
    YSSParametersC local_;
    YSSParametersC remote_;
    uint8_t localWantsHighSecurity_ = 1;
    BinaryBufferC receiveBuffer_;

    RSAKeyC localKey_;
    RSAKeyC remoteKey_;
    std::unique_ptr<RSACipherC> localCipher_;
    std::unique_ptr<RSACipherC> remoteCipher_;
    StreamCipherC receiveCipher_;
    StreamCipherC sendCipher_;

    // Settings.
    uint32_t initialStreamKey_ = 0;
    StringC settingsError_;  // empty when the settings are sound
    BinaryBufferC trustedPeerKey_;
    StringC trustedPeerKeyError_;
    bool acceptAnyPeerKey_ = false;
    RandomSourceF randomSource_;
    uint32_t objectNumber_ = 0;

    // Handshake values of the current run.
    uint32_t ownRandomValue_ = 0;
    uint32_t remoteRandomValue_ = 0;
    uint32_t sessionId_ = 0;
    uint32_t remoteSessionId_ = 0;
    uint32_t confirmedSessionId_ = 0;
    int32_t connectRetriesLeft_ = 0;
    int32_t tieRetriesLeft_ = 0;
    uint8_t earlyConnectInd_ = 0;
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

    FILE* sentCapture_ = nullptr;
    FILE* receivedCapture_ = nullptr;
};
