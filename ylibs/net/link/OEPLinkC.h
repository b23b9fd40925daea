#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/CriticalSectionClass.h"
#include "foundation/EventClass.h"
#include "foundation/EventQueueC.h"
#include "foundation/PagedArrayC.h"
#include "foundation/StringC.h"
#include "foundation/WaitableTimerClass.h"
#include "net/link/BitSetC.h"
#include "net/link/OEPFrameTakerC.h"
#include "net/link/OEPLowerChannel.h"
#include "net/link/OEPOptionsC.h"
#include "net/link/OEPStateTable.h"
#include "net/transport/CommunicationBaseAsynchClass.h"

class OEPChannelC;
class OEPDelayTimerC;
class OEPFrameC;

// Open modes of OpenChannel.
enum : uint32_t { OEP_OPEN_CALL = 1, OEP_OPEN_LISTEN = 2 };

// What OpenChannel takes: the port, and call or listen mode.
struct OEPOpenRequestC {
    uint16_t port;
    uint32_t mode;
};

// What GetChannelInfo gives.
struct OEPChannelInfoC {
    uint16_t port = 0;
    uint8_t LChannel = 0;
    uint8_t RChannel = 0;
    StringC History;
};

// The OEP link: numbered ports carried as framed channels over one lower
// channel (plain, or the secure channel) registered on a TCP connection.
// Users register message-mode channels on it and open them on a port; one
// thread runs the link's state machine.
//
// Connection events for the link's owner: COMM_CONNECT when the link is up,
// COMM_DISCONECTED when it failed or went down (GetLastError tells why).
// Channel events for a registered channel: CH_OPENED, CH_DATA_IND (Receive
// with a handle pointer, then ReceiveResponse(handle)), CH_DATA_CONF with the
// handle given to Send, CH_CLOSED.
//
// Keys: k own event, k+1 command queue, k+2 send queue, k+3 lower channel,
// k+4 internal events, k+5 inactivity timer, k+6 keep-alive timer, k+7 close
// queue, k+8 receive-response queue, k+9 postponed-close timer.
class OEPLinkC : public CommunicationBaseAsynchClass {
public:
    static constexpr int kReceiveBufferSize = 16384;
    static constexpr int kFrameSize = 4096;
    static constexpr uint32_t kMaxLocalChannels = 256;
    // A close postponed for pending pieces goes ahead once the peer has
    // confirmed nothing for kCloseSilenceMs, and at the latest after kCloseWaitLimitMs.
    static constexpr int kCloseSilenceMs = 2000;
    static constexpr int kCloseWaitLimitMs = 10000;

    // options null: the defaults. tcp: the connection the lower channel is registered on.
    OEPLinkC(uintptr_t id, CommunicationBaseClass* tcp, const OEPOptionsC* options);
    // With the secure option, the link makes its lower channel through secure.
    OEPLinkC(uintptr_t id, CommunicationBaseClass* tcp, const OEPOptionsC* options, OEPSecureChannelOpsC secure);
    ~OEPLinkC() override;

    // options: an OEPOptionsC; refused when a bound is broken.
    bool SetOptions(const void* options) override;
    bool GetOptions(void* options) override;
    // Starts the link (the address is ignored); the outcome comes as COMM_ event.
    bool Connect(const char* address) override;
    bool Listen() override;
    bool Disconnect() override;
    bool Close() override;
    bool Reject(uint32_t reason) override;
    void SetDebugLevel(int32_t level) override;
    StringC GetName() override;
    uint32_t GetMaxPacketSize() override;

    // Message-mode channels only.
    bool RegisterChannel(ChannelBaseClass* channel) override;
    // openData: an OEPOpenRequestC.
    bool OpenChannel(ChannelBaseClass* channel, const void* openData) override;
    bool CloseChannel(ChannelBaseClass* channel) override;
    // Waits for an open channel's close (at most about kCloseWaitLimitMs), then forgets the channel.
    bool ReleaseChannel(ChannelBaseClass* channel) override;
    // info: an OEPChannelInfoC.
    bool GetChannelInfo(ChannelBaseClass* channel, void* info) override;
    // 0 when the window is full (try again after CH_DATA_CONF) or the channel is not open.
    int32_t Send(const uint8_t* data, uint32_t length, uint32_t handle, uint32_t extra, ChannelBaseClass* from,
                 uint8_t* closed) override;
    int32_t ReceiveResponse(uint32_t handle) override;

    // Numbers every frame given to the lower channel; never 0.
    uint32_t NextSendHandle();
    uint32_t GetLastError() const { return lastError_; }
    uint32_t GetState() const { return state_; }
    StringC GetErrorHistory() const;
    uint8_t GetUrgentClose() const { return urgentClose_; }
    void SetUrgentClose(uint8_t value) { urgentClose_ = value; }
    // Channels connected on the port so far.
    uint32_t GetPortConnections(uint16_t port);

private:
    struct ResponseC {
        uint32_t handle;
        uint32_t id;
        bool operator==(const ResponseC&) const = default;
    };
    struct HeldRequestC {
        uint16_t port = 0;
        uint8_t requester = 0;
    };
    struct PortStatisticsC {
        uint32_t connections = 0;
    };
    using ActionF = void (OEPLinkC::*)();
    static const ActionF kActions[];

    // Thread and dispatch (OEPLinkC.cpp).
    void Run() override;
    void Dispatch(uintptr_t key);
    void HandleCommand();
    void HandleLowerEvent();
    void RunEvent(uint32_t event);
    void RunInternalEvents();
    void PostInternalEvent(uint32_t event);
    void ReceiveTrChannelData();
    bool FeedFrames(const uint8_t* data, int length, uint32_t bytesBefore);
    int Classify();
    void ReportError(const StringC& text);
    // One Send on the lower channel with a new send handle (given back in *handle).
    bool SendFrame(OEPFrameC& frame, uint32_t* handle = nullptr);
    void ReportComm(uint32_t code);
    void OnDelayTimer(OEPDelayTimerC& timer, uint32_t key);
    void StartReconnectDelay(uint8_t lChannel, uint32_t ms);
    void StartHoldDelay(uint8_t requester, uint32_t ms);
    void CancelReconnectDelay(uint8_t lChannel);
    bool NextRegistrationId(uint32_t* id);
    bool ChooseLocalChannel(uint32_t* index);
    OEPChannelC* FindByChannel(ChannelBaseClass* channel) const;
    OEPChannelC* FindById(uint32_t id) const;
    OEPChannelC* FindOpened(uint8_t lChannel, uint8_t rChannel) const;
    bool HasQueuedResponse(const OEPChannelC* record) const;
    bool IsClosePending(const OEPChannelC* record) const;
    void RemoveRecord(OEPChannelC* record);
    void IgnoreEvent();
    void StopRequest();

    // Establishment (OEPLinkEstablish.cpp).
    void SendConfigInd(bool armAnswerTimer);
    void RefuseConfigInd(bool close);
    int CheckOptions();
    void StartConfig();
    void AnswerConfig();
    void QuickConfigInd();
    void RefuseConfig();
    void RefuseConfigAndClose();
    void LinkUp();
    void OpenLowerChannel();
    void SecureChannelError();

    // Channels (OEPLinkChannels.cpp).
    void OpenChannelRequest();
    void OpenInIdle();
    void ConnectRequest();
    void AcceptConnect(OEPChannelC* record, uint8_t requester);
    void ListenRequest();
    void ConnectReqTimeout();
    void ConnectConfirmation();
    void ReconnectChannel();
    void CloseChannelRequest();
    void CloseChannelInIdle();
    void OEPChannelClosed();
    void ChannelClosed(OEPChannelC* record, const char* reason);
    void MarkOpened(OEPChannelC* record);
    bool SendConnectConf(uint8_t result, uint8_t requester, uint8_t responder, const char* failText);
    bool SendCloseReq(const OEPChannelC* record);

    // Data (OEPLinkData.cpp).
    void SendRequest();
    bool SendFromWriteQueue(OEPChannelC* record, bool fromSendRequest);
    void WriteQueueOff();
    void WriteQueueOn();
    void IgnoreSend();
    void ReceiveData();
    bool DeliverData(OEPChannelC* record, const unsigned char* payload, unsigned length);
    StringC SequenceReport(const OEPChannelC* record, uint8_t sequence) const;
    void HandleReceiveResponse();
    bool SendDataConfFrame(OEPChannelC* record, uint32_t sequence);
    void IgnoreReceiveResponse();
    void DataConfirmation();
    void ConfirmFrames(OEPChannelC* record, uint32_t sequence);
    void PostponedCloseCheck(OEPChannelC* record, const char* text, int level);
    void CloseTimerExpired();
    // Arms the close timer for the earliest postponed close, or stops it.
    void ArmCloseTimer();

    // Timers and link loss (OEPLinkTimers.cpp).
    void StartLinkTimers();
    void AnswerTimerExpired();
    void ConfigAnswerTimeout();
    void InactivityTimeout();
    void KeepAliveTimeout();
    void SendKeepAliveConf();
    void KeepAliveConfirmation();
    void UnexpectedFrame();
    void LinkDown();

    uintptr_t KeyAt(int offset) const { return Key() + offset; }
    // The frame taker and GetMaxPacketSize follow options_.maxData.
    void UseMaxData();

    std::atomic<uint32_t> state_{OEP_IDLE_S};
    std::atomic<uint32_t> lastError_{OEP_ERR_NONE};
    OEPOptionsC options_;
    // options_.maxData for the channels' users, read without the main lock.
    std::atomic<uint32_t> maxPacketSize_{0};
    CommunicationBaseClass* tcp_;
    ChannelBaseClass* lower_ = nullptr;
    OEPSecureChannelOpsC secure_;  // how lower_ is made and read when it is the secure channel
    std::atomic<bool> running_{false};
    EventClass started_;
    CriticalSectionClass mainLock_;
    CriticalSectionClass tableLock_;
    std::vector<OEPChannelC*> records_;  // newest first
    EventQueueC<uint32_t> internalEvents_;
    WaitableTimerClass inactivityTimer_;
    WaitableTimerClass keepAliveTimer_;
    WaitableTimerClass closeTimer_;
    uint8_t keepAliveOutstanding_ = 0;
    int answerTimeout_ = -1;
    EventQueueC<uint32_t> sendQueue_;   // registration ids, one per piece
    EventQueueC<uint32_t> closeQueue_;  // registration ids
    EventQueueC<ResponseC> responseQueue_;
    EventQueueC<uint32_t> reconnectQueue_;  // local channel ids
    EventQueueC<uint32_t> heldTimeoutQueue_;  // requester channel ids
    EventQueueC<uint32_t> listenQueue_;       // requester channel ids
    PagedArrayC<HeldRequestC> heldRequests_;
    bool sendingEnabled_ = true;
    uint8_t* receiveBuffer_;
    uint8_t frame_[kFrameSize];
    int frameLength_ = 0;
    OEPFrameTakerC taker_;
    uint32_t lastEvent_ = 0;
    std::vector<uint32_t> reports_;  // COMM_ events of the running action
    std::vector<std::unique_ptr<BitSetC>> pairSets_;
    uint32_t nextLocalChannel_ = 0;
    uint32_t lastRegistrationId_ = 0;
    std::mutex sendHandleLock_;
    uint32_t sendHandle_ = 1;
    uint32_t receiveHandle_ = 1;
    uint32_t lowerHandle_ = 0;
    std::unique_ptr<OEPDelayTimerC> reconnectTimer_;
    std::unique_ptr<OEPDelayTimerC> heldTimer_;
    std::atomic<uint8_t> urgentClose_{0};
    bool dropInput_ = false;  // the link went down: what is still buffered below is stale
    EventClass closeDone_;    // a channel was closed; ReleaseChannel waits on it
    uint32_t refusalsInRow_ = 0;
    std::atomic<uint32_t> responsesPut_{0};
    uint32_t responsesGot_ = 0;
    uint32_t bytesReceived_ = 0;
    mutable CriticalSectionClass errorLock_;
    StringC errorHistory_;
    PagedArrayC<PortStatisticsC> portStatistics_;
};
