#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/EventClass.h"
#include "foundation/EventQueueC.h"
#include "foundation/PagedArrayC.h"
#include "net/link/BitSetC.h"

class ChannelBaseClass;
class OEPChannelC;
class OEPDelayTimerC;
class OEPLinkC;
struct OEPOpenRequestC;

// The channels of one link: registration, local ids and their pairs with the
// peer's ids, connect requests held for a listen, reconnect delays, and the
// close of a channel in either direction. The records themselves are the
// link's; the user operations reach here under the link's locks, the actions
// on the link's thread.
class OEPLinkChannelsC {
public:
    OEPLinkChannelsC(OEPLinkC& link, uintptr_t closeKey);
    ~OEPLinkChannelsC();

    // User operations, under both locks of the link.
    bool Register(ChannelBaseClass* channel);
    bool Open(ChannelBaseClass* channel, const OEPOpenRequestC* request);
    bool Close(ChannelBaseClass* channel);
    uint32_t PortConnections(uint16_t port);

    // Channel ids whose close is to be sent; a member of the link's wait set.
    EventQueueC<uint32_t>& CloseQueue() { return closeQueue_; }
    bool IsClosePending(const OEPChannelC* record) const;
    // Posted whenever a channel was closed; ReleaseChannel waits on it.
    EventClass& CloseDone() { return closeDone_; }

    void CancelReconnectDelay(uint8_t lChannel);
    // The delay timers call back into the link's queues: they stop before those go.
    void StopDelayTimers();
    // Calls that got no answer in time are closed; the link stays up.
    void CloseUnansweredCalls();
    // The link is lost: every channel is closed.
    void CloseAllOnLinkDown();
    void ChannelClosed(OEPChannelC* record, const char* reason);

    // Actions.
    void OpenChannelRequest();
    void OpenInIdle();
    void ConnectRequest();
    void ListenRequest();
    void ConnectReqTimeout();
    void ConnectConfirmation();
    void ReconnectChannel();
    void CloseChannelRequest();
    void CloseChannelInIdle();
    void OEPChannelClosed();

private:
    struct HeldRequestC {
        uint16_t port = 0;
        uint8_t requester = 0;
    };
    struct PortStatisticsC {
        uint32_t connections = 0;
    };

    bool NextRegistrationId(uint32_t* id);
    bool ChooseLocalChannel(uint32_t* index);
    void AcceptConnect(OEPChannelC* record, uint8_t requester);
    void MarkOpened(OEPChannelC* record);
    bool SendConnectConf(uint8_t result, uint8_t requester, uint8_t responder, const char* failText);
    bool SendCloseReq(const OEPChannelC* record);
    void OnDelayTimer(OEPDelayTimerC& timer, uint32_t key);
    void StartReconnectDelay(uint8_t lChannel, uint32_t ms);
    void StartHoldDelay(uint8_t requester, uint32_t ms);

    OEPLinkC& link_;
    EventQueueC<uint32_t> closeQueue_;        // registration ids
    EventQueueC<uint32_t> reconnectQueue_;    // local channel ids
    EventQueueC<uint32_t> heldTimeoutQueue_;  // requester channel ids
    EventQueueC<uint32_t> listenQueue_;       // requester channel ids
    PagedArrayC<HeldRequestC> heldRequests_;
    std::vector<std::unique_ptr<BitSetC>> pairSets_;  // per local id: the peer ids paired with it
    uint32_t nextLocalChannel_ = 0;
    uint32_t lastRegistrationId_ = 0;
    uint32_t refusalsInRow_ = 0;
    std::unique_ptr<OEPDelayTimerC> reconnectTimer_;
    std::unique_ptr<OEPDelayTimerC> heldTimer_;
    EventClass closeDone_;
    PagedArrayC<PortStatisticsC> portStatistics_;
};
