#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>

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
#include "net/secure/YSSDataPathC.h"
#include "net/secure/YSSHandshakeC.h"
#include "net/secure/YSSInitStringClass.h"
#include "net/secure/YSSKeyExchangeC.h"
#include "net/secure/YSSLowerTransportC.h"
#include "net/secure/YSSParametersC.h"
#include "net/secure/YSSStreamKeyMessageC.h"
#include "net/transport/ChannelBaseClass.h"

class YSSFrameC;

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
    // The pieces the channel is made of; they share the channel's state below.
    friend class YSSHandshakeC;
    friend class YSSKeyExchangeC;
    friend class YSSDataPathC;
    friend class YSSLowerTransportC;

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

    // The transport confirms a refusal frame under this handle; user data never uses it.
    static constexpr uint32_t kRefusalHandle = 0xFFFFFFFEu;

    // Construction and the thread (YSSChannelClass.cpp).
    bool Build();
    void SeedRandomGenerator();
    // False when RC4 cannot be keyed (no legacy provider).
    bool ResetSession();
    bool ResetCiphers();
    uint32_t DrawRandomValue();
    AutomatonC HLAutomaton();
    bool RunOneStep();
    bool RunStep(const AutomatonC& automaton);
    void Apply(const AutomatonC& automaton, uint32_t event);
    bool SendsAtOnce();
    bool AutomataIdle();
    void SendStep();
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

    // Received frames to the automata, and the end of a run (YSSChannelFrames.cpp).
    bool FrameExpected(uint8_t code) const;
    void RaiseBadCRC(uint8_t code);
    void ApplyFrame(YSSFrameC& frame);
    void HandleDisconnectReq(YSSFrameC& frame);
    void DataConfReceived(uint32_t handle);
    void LowerClosed();
    void SendFailed(uint32_t code = YSSE_COMMUNICATION_ERROR);
    bool SendRefusal(uint32_t reason);
    bool SendDisconnect(uint32_t reason);
    void RefusalConfirmed();
    void FinishFailure();
    void CloseTransport();
    void Action_Nothing();
    void Action_HL_SetExtEvent_Error();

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
    bool threadStarted_ = false;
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
    bool sendPending_ = false;
    // The caller's thread while it runs a send step (SendStep).
    std::atomic<std::thread::id> stepThread_{};
    // A refusal frame not yet confirmed: the failure waits for it before the transport closes.
    bool refusalUnconfirmed_ = false;

    YSSParametersC ownerParameters_;  // as the owner set them; each run starts from them
    YSSParametersC local_;
    YSSParametersC remote_;

    // Settings.
    uint32_t initialStreamKey_ = 0;
    StringC settingsError_;  // empty when the settings are sound
    RandomSourceF randomSource_;
    uint32_t objectNumber_ = 0;

    YSSLowerTransportC lower_{*this, KEY_MORE_DATA, KEY_INCOMING, KEY_LOWER_EVENT};
    YSSHandshakeC handshake_{*this};
    YSSKeyExchangeC keys_{*this};
    YSSDataPathC data_{*this};
};
