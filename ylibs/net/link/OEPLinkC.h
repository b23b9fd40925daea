#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/CriticalSectionClass.h"
#include "foundation/EventClass.h"
#include "foundation/EventQueueC.h"
#include "foundation/StringC.h"
#include "net/link/OEPFrameTakerC.h"
#include "net/link/OEPLinkChannelsC.h"
#include "net/link/OEPLinkDataC.h"
#include "net/link/OEPLinkEstablishmentC.h"
#include "net/link/OEPLinkTimersC.h"
#include "net/link/OEPLowerChannel.h"
#include "net/link/OEPOptionsC.h"
#include "net/link/OEPStateTable.h"
#include "net/transport/CommunicationBaseAsynchClass.h"

class OEPChannelC;
class OEPFrameC;
class OEPPlainLowerChannelC;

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
    // The pieces the link is made of; they share the link's state below.
    friend class OEPLinkEstablishmentC;
    friend class OEPLinkChannelsC;
    friend class OEPLinkDataC;
    friend class OEPLinkTimersC;

    // The operation of each action of the state table, in the order of OEPActionE.
    using ActionF = void (*)(OEPLinkC&);
    static const ActionF kActions[];

    // Thread and dispatch.
    void Run() override;
    void Dispatch(uintptr_t key);
    void HandleCommand();
    void HandleLowerEvent();
    // The link thread's step for the lower channel's events, on the thread
    // that brought them (the connection's, or the secure channel's receive on
    // it) once its step is over; true when none is left.
    bool StepLowerHere();
    void RunLowerEvent(uint32_t event);
    void RunEvent(uint32_t event);
    void RunInternalEvents();
    void PostInternalEvent(uint32_t event);
    void ReceiveTrChannelData();
    bool FeedFrames(const uint8_t* data, int length, uint32_t bytesBefore);
    int Classify();

    // Services of the pieces.
    void ReportError(const StringC& text);
    // One Send on the lower channel with a new send handle (given back in *handle).
    bool SendFrame(OEPFrameC& frame, uint32_t* handle = nullptr);
    // Queued for the owner until the running action has set the next state.
    void ReportComm(uint32_t code);
    OEPChannelC* FindByChannel(ChannelBaseClass* channel) const;
    OEPChannelC* FindById(uint32_t id) const;
    OEPChannelC* FindOpened(uint8_t lChannel, uint8_t rChannel) const;
    void RemoveRecord(OEPChannelC* record);
    // The frame taker and GetMaxPacketSize follow options_.maxData.
    void UseMaxData();

    // Actions of the link as a whole.
    void IgnoreEvent();
    void StopRequest();
    void UnexpectedFrame();
    // Every fatal path ends here: every channel is closed, the connection too.
    void LinkDown();

    uintptr_t KeyAt(int offset) const { return Key() + offset; }
    // The queues and timers the link thread waits on, besides its commands and the lower channel.
    std::array<BasicSemClass*, 7> WaitMembers();

    std::atomic<uint32_t> state_{OEP_IDLE_S};
    std::atomic<uint32_t> lastError_{OEP_ERR_NONE};
    OEPOptionsC options_;
    // options_.maxData for the channels' users, read without the main lock.
    std::atomic<uint32_t> maxPacketSize_{0};
    CommunicationBaseClass* tcp_;
    ChannelBaseClass* lower_ = nullptr;
    OEPPlainLowerChannelC* plainLower_ = nullptr;  // lower_ without the secure channel
    OEPSecureChannelOpsC secure_;  // how lower_ is made and read when it is the secure channel
    std::atomic<bool> running_{false};
    EventClass started_;
    CriticalSectionClass mainLock_;
    CriticalSectionClass tableLock_;
    std::vector<OEPChannelC*> records_;  // newest first
    EventQueueC<uint32_t> internalEvents_;
    uint8_t* receiveBuffer_;
    uint8_t frame_[kFrameSize];  // the frame being run
    int frameLength_ = 0;
    OEPFrameTakerC taker_;
    uint32_t lastEvent_ = 0;
    std::vector<uint32_t> reports_;  // COMM_ events of the running action
    std::mutex sendHandleLock_;
    uint32_t sendHandle_ = 1;
    std::atomic<uint8_t> urgentClose_{0};
    bool dropInput_ = false;  // the link went down: what is still buffered below is stale
    uint32_t bytesReceived_ = 0;
    mutable CriticalSectionClass errorLock_;
    StringC errorHistory_;

    OEPLinkTimersC timers_;
    OEPLinkEstablishmentC establishment_;
    OEPLinkChannelsC channels_;
    OEPLinkDataC data_;
};
