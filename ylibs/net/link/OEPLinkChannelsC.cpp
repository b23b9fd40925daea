// Channels on the link: connect, accept, hold, refuse, reconnect and close.

#include "net/link/OEPLinkChannelsC.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "foundation/Trace.h"
#include "net/link/OEPChannelC.h"
#include "net/link/OEPCloseReqFrameC.h"
#include "net/link/OEPCloseReqShortFrameC.h"
#include "net/link/OEPConnectConfFrameC.h"
#include "net/link/OEPConnectReqFrameC.h"
#include "net/link/OEPDelayTimerC.h"
#include "net/link/OEPLinkC.h"
#include "net/link/OEPLinkDataC.h"
#include "net/link/OEPTraceHex.h"
#include "net/transport/ChannelBaseClass.h"

namespace {

constexpr uint32_t kPairSetBits = 256;
constexpr uint32_t kRefusalsBeforePause = 20;
constexpr int kRefusalPauseMs = 500;


}  // namespace

OEPLinkChannelsC::OEPLinkChannelsC(OEPLinkC& link, uintptr_t closeKey) : link_(link), closeQueue_(closeKey) {
    for (uint32_t i = 0; i < OEPLinkC::kMaxLocalChannels; ++i)
        pairSets_.push_back(std::make_unique<BitSetC>(kPairSetBits));
}

OEPLinkChannelsC::~OEPLinkChannelsC() = default;

// ---- user operations

bool OEPLinkChannelsC::Register(ChannelBaseClass* channel) {
    uint32_t id = 0;
    if (!NextRegistrationId(&id)) {
        link_.ReportError("OEPLinkC::RegisterChannel failed: too many channels registered\n");
        return false;
    }
    const OEPOptionsC& options = link_.options_;
    auto* record = new OEPChannelC(id, channel, 0, 0, 0, options.packetWindow, options.reconnectDelay,
                                   options.reconnectAttempts);
    DebugPrintLevelMask(2, TRACE_MASK_OEP, "OEPLinkC::RegisterChannel:0x%x (id=%d)\n", Hex(record), id);
    link_.records_.insert(link_.records_.begin(), record);
    channel->SetTransport(&link_);
    return true;
}

bool OEPLinkChannelsC::Open(ChannelBaseClass* channel, const OEPOpenRequestC* request) {
    if (!request || (request->mode != OEP_OPEN_CALL && request->mode != OEP_OPEN_LISTEN)) {
        link_.ReportError("Error: invalid open mode\n");
        return false;
    }
    OEPChannelC* record = link_.FindByChannel(channel);
    if (!record) {
        link_.ReportError("Error: open channel called with unknown channel\n");
        return false;
    }
    if (request->mode == OEP_OPEN_LISTEN) {
        for (const OEPChannelC* other : link_.records_) {
            if (other->mode == OEPChannelC::MODE_LISTEN && !other->Opened && other->port == request->port) {
                link_.ReportError(StringC("Port $1 already occupied\n").Arg(request->port));
                return false;
            }
        }
    }
    uint32_t local = 0;
    if (!ChooseLocalChannel(&local)) {
        link_.ReportError("Error: no free local channel\n");
        return false;
    }
    DebugPrintLevelMask(3, TRACE_MASK_OEP, "OpenChannel %x, OEP LOCAL CHANNEL SET TO %d\n", Hex(record), local);
    record->port = request->port;
    record->mode = request->mode;
    record->LChannel = static_cast<uint8_t>(local);
    record->RChannel = 0;
    record->Opened = 0;
    portStatistics_.At(request->port, true);
    if (request->mode == OEP_OPEN_CALL) {
        DebugPrintLevelMask(3, TRACE_MASK_OEP, "OpenRequested set for %x in link %x\n", Hex(record), Hex(&link_));
        record->OpenRequested = 1;
        record->History = "Call\n";
        link_.PostInternalEvent(OEP_CMD_OPEN_CHANNEL_E);
    } else {
        DebugPrintLevelMask(1, TRACE_MASK_OEP, "OpenRequested cleared for %x in link %x\n", Hex(record), Hex(&link_));
        record->OpenRequested = 0;
        record->History = "Listen\n";
        // One listen takes one held request for its port.
        for (int i = heldRequests_.NextUsed(-1); i >= 0; i = heldRequests_.NextUsed(i)) {
            if (heldRequests_.At(i)->port != request->port) continue;
            listenQueue_.Put(static_cast<uint32_t>(i));
            link_.PostInternalEvent(OEP_CMD_LISTEN_E);
            break;
        }
    }
    nextLocalChannel_ = (nextLocalChannel_ + 1) % static_cast<uint32_t>(pairSets_.size());
    return true;
}

bool OEPLinkChannelsC::Close(ChannelBaseClass* channel) {
    OEPChannelC* record = link_.FindByChannel(channel);
    if (!record) {
        link_.ReportError("Close for unknown channel\n");
        return false;
    }
    DebugPrintLevelMask(2, TRACE_MASK_OEP, "%x OEPLinkC::CloseChannel %d/%d\n", Hex(&link_), record->LChannel,
                        record->RChannel);
    CancelReconnectDelay(record->LChannel);
    if (!record->Opened) {
        DebugPrintLevelMask(3, TRACE_MASK_OEP, "Close called for closed channel\n");
        return false;
    }
    if (link_.urgentClose_) {
        DebugPrintLevelMask(1, TRACE_MASK_OEP, "OEPLinkC::CloseChannel: UrgentClose\n");
        closeQueue_.Put(record->id);
        return true;
    }
    OEPLinkDataC& data = link_.data_;
    const bool responseQueued = data.HasQueuedResponse(record);
    if (record->Pending() == 0 && !responseQueued) {
        closeQueue_.Put(record->id);
        return true;
    }
    DebugPrintLevelMask(2, TRACE_MASK_OEP, "OEP Close postponed\n");
    if (responseQueued) DebugPrintLevelMask(1, TRACE_MASK_DEFAULT, "OEP data to confirm present at close\n");
    record->StartCloseWait();
    data.ArmCloseTimer();
    record->History += "ChannelClosed\n";
    DebugPrintLevelMask(3, TRACE_MASK_OEP, "Write queue: %s", data.SendingEnabled() ? "ENABLED\n" : "DISABLED\n");
    return true;
}

uint32_t OEPLinkChannelsC::PortConnections(uint16_t port) {
    const PortStatisticsC* statistics = portStatistics_.At(port);
    return statistics ? statistics->connections : 0;
}

// ---- helpers

bool OEPLinkChannelsC::IsClosePending(const OEPChannelC* record) const {
    const uint32_t id = record->id;
    return record->CloseWaiting || closeQueue_.Contains([id](uint32_t queued) { return queued == id; });
}

bool OEPLinkChannelsC::NextRegistrationId(uint32_t* id) {
    const uint32_t limit = link_.options_.channelIdLimit;
    if (limit < 2) return false;
    uint32_t candidate = lastRegistrationId_;
    for (uint32_t tries = 0; tries < limit; ++tries) {
        candidate = candidate + 1 >= limit ? 1 : candidate + 1;
        if (link_.FindById(candidate)) continue;
        lastRegistrationId_ = candidate;
        *id = candidate;
        return true;
    }
    return false;
}

// From the next local channel index on, the first whose set still has a free pair.
bool OEPLinkChannelsC::ChooseLocalChannel(uint32_t* index) {
    const auto count = static_cast<uint32_t>(pairSets_.size());
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t local = (nextLocalChannel_ + i) % count;
        if (pairSets_[local]->FindFirstClear(0) < kPairSetBits) {
            *index = local;
            return true;
        }
    }
    return false;
}

// On a delay timer's thread: only queues, so no lock of the link is taken.
void OEPLinkChannelsC::OnDelayTimer(OEPDelayTimerC& timer, uint32_t key) {
    timer.Cancel(key);
    if (timer.Kind() == OEPDelayTimerC::KIND_RECONNECT) {
        reconnectQueue_.Put(key);
        link_.PostInternalEvent(OEP_RECONNECT_CHANNEL_E);
    } else {
        heldTimeoutQueue_.Put(key);
        link_.PostInternalEvent(OEP_CONNECT_REQ_TIMEOUT_E);
    }
}

void OEPLinkChannelsC::StartReconnectDelay(uint8_t lChannel, uint32_t ms) {
    if (!reconnectTimer_)
        reconnectTimer_ = std::make_unique<OEPDelayTimerC>(
            OEPDelayTimerC::KIND_RECONNECT, [this](OEPDelayTimerC& timer, uint32_t key) { OnDelayTimer(timer, key); });
    reconnectTimer_->Add(lChannel, ms);
}

void OEPLinkChannelsC::StartHoldDelay(uint8_t requester, uint32_t ms) {
    if (!heldTimer_)
        heldTimer_ =
            std::make_unique<OEPDelayTimerC>(OEPDelayTimerC::KIND_HELD_REQUEST,
                                             [this](OEPDelayTimerC& timer, uint32_t key) { OnDelayTimer(timer, key); });
    heldTimer_->Add(requester, ms);
}

void OEPLinkChannelsC::CancelReconnectDelay(uint8_t lChannel) {
    if (reconnectTimer_) reconnectTimer_->Cancel(lChannel);
}

void OEPLinkChannelsC::StopDelayTimers() {
    reconnectTimer_.reset();
    heldTimer_.reset();
}

void OEPLinkChannelsC::CloseUnansweredCalls() {
    for (OEPChannelC* record : link_.records_) {
        if (record->mode != OEPChannelC::MODE_CALL || record->Opened) continue;
        record->OpenRequested = 0;
        ChannelClosed(record, "Answer timer expired\n");
        DebugPrintLevelMask(1, TRACE_MASK_DEFAULT, "Notified channel closed\n");
    }
}

void OEPLinkChannelsC::CloseAllOnLinkDown() {
    for (OEPChannelC* record : link_.records_) {
        if (record->Opened) pairSets_[record->LChannel]->Clear(record->RChannel);
        else if (record->mode == OEPChannelC::MODE_CALL) CancelReconnectDelay(record->LChannel);
        record->MarkClosed("LinkDown\n");
        record->channel->PostClosed();
    }
    closeDone_.Post();
}

// ---- actions

void OEPLinkChannelsC::OpenChannelRequest() {
    bool sent = false;
    for (OEPChannelC* record : link_.records_) {
        if (record->mode != OEPChannelC::MODE_CALL || !record->OpenRequested || record->Opened) continue;
        record->OpenRequested = 0;
        DebugPrintLevelMask(1, TRACE_MASK_OEP, "OpenRequested cleared for %x in link %x\n", Hex(record), Hex(&link_));
        OEPConnectReqFrameC frame(record->port, record->LChannel);
        if (!link_.SendFrame(frame)) {
            link_.ReportError("CONNECT_REQ send error\n");
            DebugPrint("OpenChannelRequest send error\n");
            link_.PostInternalEvent(OEP_CHANNEL_ERROR_E);
            return;
        }
        DebugPrintLevelMask(2, TRACE_MASK_OEP, "CONNECT_REQ sent for %x in link %x, port=%d\n", Hex(record),
                            Hex(&link_), record->port);
        link_.timers_.ArmAnswer(static_cast<int>(link_.options_.answerTimeout));
        sent = true;
    }
    if (!sent)
        DebugPrintLevelMask(
            1, TRACE_MASK_OEP,
            "OEPLinkC::OpenChannelRequest: link %x: NO CHANNEL FOUND ON OpenChannelRequest. Channels: %d\n",
            Hex(&link_), static_cast<int>(link_.records_.size()));
}

void OEPLinkChannelsC::OpenInIdle() {
    for (OEPChannelC* record : link_.records_) {
        if (record->mode != OEPChannelC::MODE_CALL || !record->OpenRequested || record->Opened) continue;
        record->OpenRequested = 0;
        ChannelClosed(record, "Open in idle state\n");
    }
}

void OEPLinkChannelsC::ConnectRequest() {
    OEPConnectReqFrameC request;
    if (!request.Decode(link_.frame_, link_.frameLength_)) {
        link_.ReportError("OEP Error: decode failed for CONNECT_REQ\n");
        return;
    }
    for (OEPChannelC* record : link_.records_) {
        if (record->mode != OEPChannelC::MODE_LISTEN || record->Opened || record->port != request.Port()) continue;
        DebugPrintLevelMask(3, TRACE_MASK_OEP, "Listening channel found: %x\n", Hex(record));
        DebugPrintLevelMask(3, TRACE_MASK_OEP, "Port: %x/%x\n", record->port, request.Port());
        AcceptConnect(record, request.SrcChannel());
        return;
    }
    if (link_.options_.peerVersion >= 4) {
        // Held until a channel listens on the port, or refused when the hold time runs out.
        HeldRequestC* held = heldRequests_.At(request.SrcChannel(), true);
        if (held) *held = HeldRequestC{request.Port(), request.SrcChannel()};
        StartHoldDelay(request.SrcChannel(), link_.options_.answerTimeout - link_.options_.answerTimeout / 10);
        return;
    }
    DebugPrintLevelMask(2, TRACE_MASK_OEP, "%x OEP: CONNECT_REQ rejected: nobody waiting on port %d\n", Hex(&link_),
                        request.Port());
    SendConnectConf(OEPConnectConfFrameC::REFUSED_FOR_NOW, request.SrcChannel(), 0,
                    "Send CONNECT_CONF rejection error\n");
    if (++refusalsInRow_ >= kRefusalsBeforePause) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kRefusalPauseMs));
        refusalsInRow_ = 0;
    }
}

void OEPLinkChannelsC::AcceptConnect(OEPChannelC* record, uint8_t requester) {
    // The first local id from the record's on whose set the pair with the requester is free.
    const auto count = static_cast<uint32_t>(pairSets_.size());
    uint32_t local = record->LChannel;
    uint32_t tried = 0;
    while (tried < count && pairSets_[local]->Test(requester)) {
        local = (local + 1) % count;
        ++tried;
    }
    if (tried == count) {
        // Ids are one byte: no local id is left for this requester.
        link_.ReportError(StringC("OEP: no local channel free for requester $1\n").Arg(requester));
        SendConnectConf(OEPConnectConfFrameC::REFUSED, requester, 0, "Send CONNECT_CONF error\n");
        return;
    }
    record->RChannel = requester;
    MarkOpened(record);
    refusalsInRow_ = 0;
    record->LChannel = static_cast<uint8_t>(local);
    pairSets_[local]->Set(requester);
    if (!SendConnectConf(OEPConnectConfFrameC::ACCEPTED, requester, record->LChannel, "Send CONNECT_CONF error\n"))
        return;
    DebugPrintLevelMask(2, TRACE_MASK_OEP, "%X CONNECT_REQ: OEP channel connected: Port=%d, LChannel=%d, RChannel=%d\n",
                        Hex(&link_), record->port, record->LChannel, record->RChannel);
    if (PortStatisticsC* statistics = portStatistics_.At(record->port, true)) ++statistics->connections;
    record->channel->PostOpened();
}

void OEPLinkChannelsC::ListenRequest() {
    uint32_t requester = 0;
    if (!listenQueue_.Get(requester)) return;
    const HeldRequestC* held = heldRequests_.At(static_cast<int>(requester));
    if (held) {
        for (OEPChannelC* record : link_.records_) {
            if (record->mode != OEPChannelC::MODE_LISTEN || record->Opened || record->port != held->port) continue;
            AcceptConnect(record, held->requester);
            break;
        }
        if (heldTimer_) heldTimer_->Cancel(requester);
    }
    heldRequests_.Remove(static_cast<int>(requester));
}

void OEPLinkChannelsC::ConnectReqTimeout() {
    uint32_t requester = 0;
    if (!heldTimeoutQueue_.Get(requester)) return;
    const HeldRequestC* held = heldRequests_.At(static_cast<int>(requester));
    if (!held) return;  // accepted meanwhile
    DebugPrintLevelMask(2, TRACE_MASK_OEP, "%x OEP: CONNECT_REQ rejected on timeout: nobody waiting on port %d\n",
                        Hex(&link_), held->port);
    heldRequests_.Remove(static_cast<int>(requester));
    SendConnectConf(OEPConnectConfFrameC::REFUSED_FOR_NOW, static_cast<uint8_t>(requester), 0,
                    "Send CONNECT_CONF error\n");
}

void OEPLinkChannelsC::ConnectConfirmation() {
    link_.timers_.CancelAnswer();
    OEPConnectConfFrameC confirmation;
    if (!confirmation.Decode(link_.frame_, link_.frameLength_)) {
        link_.ReportError("Error: DECODE failed for CONNECT_CONF\n");
        return;
    }
    OEPChannelC* record = nullptr;
    for (OEPChannelC* candidate : link_.records_) {
        if (candidate->mode == OEPChannelC::MODE_CALL && !candidate->Opened &&
            candidate->LChannel == confirmation.DstChannel()) {
            record = candidate;
            break;
        }
    }
    if (!record) {
        link_.ReportError("Error: no channel found for CONNECT_CONF\n");
        OEPCloseReqFrameC close(confirmation.SrcChannel(), confirmation.DstChannel());
        OEPCloseReqShortFrameC shortClose(confirmation.SrcChannel());
        if (!link_.SendFrame(link_.options_.peerVersion < 3 ? static_cast<OEPFrameC&>(shortClose) : close)) {
            link_.ReportError("Send emergency CLOSE_REQ error\n");
            link_.PostInternalEvent(OEP_CHANNEL_ERROR_E);
            return;
        }
        link_.ReportError(StringC("Emergency CLOSE_REQ sent for channel $1/$2\n")
                        .Arg(confirmation.SrcChannel())
                        .Arg(confirmation.DstChannel()));
        return;
    }
    if (confirmation.Result() == OEPConnectConfFrameC::ACCEPTED) {
        record->RChannel = confirmation.SrcChannel();
        MarkOpened(record);
        pairSets_[record->LChannel]->Set(record->RChannel);  // calling channels hold their pair too
        record->channel->PostOpened();
        CancelReconnectDelay(record->LChannel);
        if (PortStatisticsC* statistics = portStatistics_.At(record->port, true)) ++statistics->connections;
        DebugPrintLevelMask(2, TRACE_MASK_OEP, "%x OEP channel connected: Port=%d, LChannel=%d, RChannel=%d\n",
                            Hex(&link_), record->port, record->LChannel, record->RChannel);
    } else if (confirmation.Result() == OEPConnectConfFrameC::REFUSED_FOR_NOW) {
        uint32_t delay = 0;
        if (record->ScheduleReconnect(link_.options_.peerVersion <= 4, &delay)) {
            StartReconnectDelay(record->LChannel, delay);
        } else {
            const char* text = "OEPLinkC::ConnectConfirmation: Max. reconnections reached\n";
            ChannelClosed(record, text);
            DebugPrintLevelMask(3, TRACE_MASK_OEP, "%s", text);
        }
    } else {
        const char* text = "OEPLinkC::ConnectConfirmation: Peer rejected connection\n";
        ChannelClosed(record, text);
        DebugPrintLevelMask(3, TRACE_MASK_OEP, "%s", text);
    }
    link_.timers_.Start();
}

void OEPLinkChannelsC::ReconnectChannel() {
    uint32_t local = 0;
    if (!reconnectQueue_.Get(local)) return;
    OEPChannelC* record = nullptr;
    for (OEPChannelC* candidate : link_.records_) {
        // Only a call still waiting for its connection is tried again.
        if (candidate->mode == OEPChannelC::MODE_CALL && !candidate->Opened && candidate->LChannel == local) {
            record = candidate;
            break;
        }
    }
    if (!record) return;
    DebugPrintLevelMask(3, TRACE_MASK_OEP, "Retry connect for port %d\n", record->port);
    OEPConnectReqFrameC frame(record->port, record->LChannel);
    if (!link_.SendFrame(frame)) {
        link_.ReportError("Send CONNECT_REQ error\n");
        link_.PostInternalEvent(OEP_CHANNEL_ERROR_E);
        return;
    }
    link_.timers_.ArmAnswer(static_cast<int>(link_.options_.answerTimeout));
}

void OEPLinkChannelsC::CloseChannelRequest() {
    uint32_t id = 0;
    if (!closeQueue_.Get(id)) return;
    OEPChannelC* record = link_.FindById(id);
    if (!record) return;
    if (!record->Opened) {
        DebugPrintLevelMask(2, TRACE_MASK_OEP, "Close request for closed channel %d/%d\n", record->LChannel,
                            record->RChannel);
        return;
    }
    if (!SendCloseReq(record)) {
        link_.ReportError("Send CLOSE_REQ error\n");
        link_.PostInternalEvent(OEP_CHANNEL_ERROR_E);
        return;
    }
    DebugPrintLevelMask(2, TRACE_MASK_OEP, "CLOSE_REQ sent for channel %d/%d port %d\n", record->LChannel,
                        record->RChannel, record->port);
    ChannelClosed(record, link_.options_.peerVersion < 3 ? "CLOSE_REQ v2 sent" : "CLOSE_REQ sent");
}

void OEPLinkChannelsC::CloseChannelInIdle() {
    uint32_t id = 0;
    if (!closeQueue_.Get(id)) return;
    if (OEPChannelC* record = link_.FindById(id)) ChannelClosed(record, "CloseChannelInIdle\n");
}

void OEPLinkChannelsC::OEPChannelClosed() {
    OEPChannelC* record = nullptr;
    uint8_t dst = 0;
    bool decoded = false;
    if (link_.options_.peerVersion < 3) {
        OEPCloseReqShortFrameC frame;
        decoded = frame.Decode(link_.frame_, link_.frameLength_);
        if (decoded) {
            dst = frame.DstChannel();
            for (OEPChannelC* candidate : link_.records_) {
                if (candidate->mode != OEPChannelC::MODE_NONE && candidate->LChannel == dst) {
                    record = candidate;
                    break;
                }
            }
        }
    } else {
        OEPCloseReqFrameC frame;
        decoded = frame.Decode(link_.frame_, link_.frameLength_);
        if (decoded) {
            dst = frame.DstChannel();
            record = link_.FindOpened(dst, frame.SrcChannel());
        }
    }
    if (!decoded) link_.ReportError("!!! OEPLinkC::OEPChannelClosed Decode failed\n");
    if (!record) {
        DebugPrintLevelMask(1, TRACE_MASK_OEP,
                            "!!! OEPLinkC::OEPChannelClosed : CLOSE_REQ received for unknown channel %d\n", dst);
        return;
    }
    DebugPrintLevelMask(2, TRACE_MASK_OEP, "CLOSE_REQ received for channel %d/%d port %d\n", record->LChannel,
                        record->RChannel, record->port);
    ChannelClosed(record, "CLOSE_REQ received\n");
}

void OEPLinkChannelsC::ChannelClosed(OEPChannelC* record, const char* reason) {
    // Only a connected channel holds its pair; a call that never connected has no peer id yet.
    if (record->Opened) {
        pairSets_[record->LChannel]->Clear(record->RChannel);
        DebugPrintLevelMask(2, TRACE_MASK_OEP, "OEP LOCAL CHANNEL ID %d cleared\n", record->LChannel);
    } else if (record->mode == OEPChannelC::MODE_CALL) {
        CancelReconnectDelay(record->LChannel);
    }
    record->MarkClosed((StringC("ChannelClosed: ") + reason + "\n").CStr());
    record->channel->PostClosed();
    closeDone_.Post();
}

// A connected channel starts with empty queues and counters modulo the
// link's (negotiated) packet window.
void OEPLinkChannelsC::MarkOpened(OEPChannelC* record) {
    record->Opened = 1;
    record->History += "Opened\n";
    record->ResetCounters(link_.options_.packetWindow);
    record->writeQueue.Clear();
    record->unconfirmed.Clear();
    record->received.Clear();
}

bool OEPLinkChannelsC::SendConnectConf(uint8_t result, uint8_t requester, uint8_t responder, const char* failText) {
    OEPConnectConfFrameC frame(result, requester, responder);
    if (link_.SendFrame(frame)) return true;
    link_.ReportError(failText);
    link_.PostInternalEvent(OEP_CHANNEL_ERROR_E);
    return false;
}

bool OEPLinkChannelsC::SendCloseReq(const OEPChannelC* record) {
    if (link_.options_.peerVersion < 3) {
        OEPCloseReqShortFrameC frame(record->RChannel);
        return link_.SendFrame(frame);
    }
    OEPCloseReqFrameC frame(record->RChannel, record->LChannel);
    return link_.SendFrame(frame);
}
