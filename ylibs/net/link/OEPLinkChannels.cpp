// Channels on the link: connect, accept, hold, refuse, reconnect and close.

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
#include "net/transport/ChannelBaseClass.h"

namespace {

constexpr uint32_t kRefusalsBeforePause = 20;
constexpr int kRefusalPauseMs = 500;

unsigned Hex(const void* p) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p)); }

}  // namespace

void OEPLinkC::OpenChannelRequest() {
    bool sent = false;
    for (OEPChannelC* record : records_) {
        if (record->mode != OEPChannelC::MODE_CALL || !record->OpenRequested || record->Opened) continue;
        record->OpenRequested = 0;
        DebugPrintLevelMask(1, TRACE_MASK_OEP, "OpenRequested cleared for %x in link %x\n", Hex(record), Hex(this));
        OEPConnectReqFrameC frame(record->port, record->LChannel);
        if (!SendFrame(frame)) {
            ReportError("CONNECT_REQ send error\n");
            DebugPrint("OpenChannelRequest send error\n");
            PostInternalEvent(OEP_CHANNEL_ERROR_E);
            return;
        }
        DebugPrintLevelMask(2, TRACE_MASK_OEP, "CONNECT_REQ sent for %x in link %x, port=%d\n", Hex(record), Hex(this),
                            record->port);
        answerTimeout_ = static_cast<int>(options_.answerTimeout);
        sent = true;
    }
    if (!sent)
        DebugPrintLevelMask(1, TRACE_MASK_OEP,
                            "OEPLinkC::OpenChannelRequest: link %x: NO CHANNEL FOUND ON OpenChannelRequest. Channels: %d\n",
                            Hex(this), static_cast<int>(records_.size()));
}

void OEPLinkC::OpenInIdle() {
    for (OEPChannelC* record : records_) {
        if (record->mode != OEPChannelC::MODE_CALL || !record->OpenRequested || record->Opened) continue;
        record->OpenRequested = 0;
        ChannelClosed(record, "Open in idle state\n");
    }
}

void OEPLinkC::ConnectRequest() {
    OEPConnectReqFrameC request;
    if (!request.Decode(frame_, frameLength_)) {
        ReportError("OEP Error: decode failed for CONNECT_REQ\n");
        return;
    }
    for (OEPChannelC* record : records_) {
        if (record->mode != OEPChannelC::MODE_LISTEN || record->Opened || record->port != request.Port()) continue;
        DebugPrintLevelMask(3, TRACE_MASK_OEP, "Listening channel found: %x\n", Hex(record));
        DebugPrintLevelMask(3, TRACE_MASK_OEP, "Port: %x/%x\n", record->port, request.Port());
        AcceptConnect(record, request.SrcChannel());
        return;
    }
    if (options_.peerVersion >= 4) {
        // Held until a channel listens on the port, or refused when the hold time runs out.
        HeldRequestC* held = heldRequests_.At(request.SrcChannel(), true);
        if (held) *held = HeldRequestC{request.Port(), request.SrcChannel()};
        StartHoldDelay(request.SrcChannel(), options_.answerTimeout - options_.answerTimeout / 10);
        return;
    }
    DebugPrintLevelMask(2, TRACE_MASK_OEP, "%x OEP: CONNECT_REQ rejected: nobody waiting on port %d\n", Hex(this),
                        request.Port());
    SendConnectConf(OEPConnectConfFrameC::REFUSED_FOR_NOW, request.SrcChannel(), 0,
                    "Send CONNECT_CONF rejection error\n");
    if (++refusalsInRow_ >= kRefusalsBeforePause) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kRefusalPauseMs));
        refusalsInRow_ = 0;
    }
}

void OEPLinkC::AcceptConnect(OEPChannelC* record, uint8_t requester) {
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
        ReportError(StringC("OEP: no local channel free for requester $1\n").Arg(requester));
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
                        Hex(this), record->port, record->LChannel, record->RChannel);
    if (PortStatisticsC* statistics = portStatistics_.At(record->port, true)) ++statistics->connections;
    record->channel->PostOpened();
}

void OEPLinkC::ListenRequest() {
    uint32_t requester = 0;
    if (!listenQueue_.Get(requester)) return;
    const HeldRequestC* held = heldRequests_.At(static_cast<int>(requester));
    if (held) {
        for (OEPChannelC* record : records_) {
            if (record->mode != OEPChannelC::MODE_LISTEN || record->Opened || record->port != held->port) continue;
            AcceptConnect(record, held->requester);
            break;
        }
        if (heldTimer_) heldTimer_->Cancel(requester);
    }
    heldRequests_.Remove(static_cast<int>(requester));
}

void OEPLinkC::ConnectReqTimeout() {
    uint32_t requester = 0;
    if (!heldTimeoutQueue_.Get(requester)) return;
    const HeldRequestC* held = heldRequests_.At(static_cast<int>(requester));
    if (!held) return;  // accepted meanwhile
    DebugPrintLevelMask(2, TRACE_MASK_OEP, "%x OEP: CONNECT_REQ rejected on timeout: nobody waiting on port %d\n",
                        Hex(this), held->port);
    heldRequests_.Remove(static_cast<int>(requester));
    SendConnectConf(OEPConnectConfFrameC::REFUSED_FOR_NOW, static_cast<uint8_t>(requester), 0,
                    "Send CONNECT_CONF error\n");
}

void OEPLinkC::ConnectConfirmation() {
    answerTimeout_ = INFINITE;
    OEPConnectConfFrameC confirmation;
    if (!confirmation.Decode(frame_, frameLength_)) {
        ReportError("Error: DECODE failed for CONNECT_CONF\n");
        return;
    }
    OEPChannelC* record = nullptr;
    for (OEPChannelC* candidate : records_) {
        if (candidate->mode == OEPChannelC::MODE_CALL && !candidate->Opened &&
            candidate->LChannel == confirmation.DstChannel()) {
            record = candidate;
            break;
        }
    }
    if (!record) {
        ReportError("Error: no channel found for CONNECT_CONF\n");
        OEPCloseReqFrameC close(confirmation.SrcChannel(), confirmation.DstChannel());
        OEPCloseReqShortFrameC shortClose(confirmation.SrcChannel());
        if (!SendFrame(options_.peerVersion < 3 ? static_cast<OEPFrameC&>(shortClose) : close)) {
            ReportError("Send emergency CLOSE_REQ error\n");
            PostInternalEvent(OEP_CHANNEL_ERROR_E);
            return;
        }
        ReportError(StringC("Emergency CLOSE_REQ sent for channel $1/$2\n")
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
                            Hex(this), record->port, record->LChannel, record->RChannel);
    } else if (confirmation.Result() == OEPConnectConfFrameC::REFUSED_FOR_NOW) {
        uint32_t delay = 0;
        if (record->ScheduleReconnect(options_.peerVersion <= 4, &delay)) {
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
    StartLinkTimers();
}

void OEPLinkC::ReconnectChannel() {
    uint32_t local = 0;
    if (!reconnectQueue_.Get(local)) return;
    OEPChannelC* record = nullptr;
    for (OEPChannelC* candidate : records_) {
        // Only a call still waiting for its connection is tried again.
        if (candidate->mode == OEPChannelC::MODE_CALL && !candidate->Opened && candidate->LChannel == local) {
            record = candidate;
            break;
        }
    }
    if (!record) return;
    DebugPrintLevelMask(3, TRACE_MASK_OEP, "Retry connect for port %d\n", record->port);
    OEPConnectReqFrameC frame(record->port, record->LChannel);
    if (!SendFrame(frame)) {
        ReportError("Send CONNECT_REQ error\n");
        PostInternalEvent(OEP_CHANNEL_ERROR_E);
        return;
    }
    answerTimeout_ = static_cast<int>(options_.answerTimeout);
}

void OEPLinkC::CloseChannelRequest() {
    uint32_t id = 0;
    if (!closeQueue_.Get(id)) return;
    OEPChannelC* record = FindById(id);
    if (!record) return;
    if (!record->Opened) {
        DebugPrintLevelMask(2, TRACE_MASK_OEP, "Close request for closed channel %d/%d\n", record->LChannel,
                            record->RChannel);
        return;
    }
    if (!SendCloseReq(record)) {
        ReportError("Send CLOSE_REQ error\n");
        PostInternalEvent(OEP_CHANNEL_ERROR_E);
        return;
    }
    DebugPrintLevelMask(2, TRACE_MASK_OEP, "CLOSE_REQ sent for channel %d/%d port %d\n", record->LChannel,
                        record->RChannel, record->port);
    ChannelClosed(record, options_.peerVersion < 3 ? "CLOSE_REQ v2 sent" : "CLOSE_REQ sent");
}

void OEPLinkC::CloseChannelInIdle() {
    uint32_t id = 0;
    if (!closeQueue_.Get(id)) return;
    if (OEPChannelC* record = FindById(id)) ChannelClosed(record, "CloseChannelInIdle\n");
}

void OEPLinkC::OEPChannelClosed() {
    OEPChannelC* record = nullptr;
    uint8_t dst = 0;
    bool decoded = false;
    if (options_.peerVersion < 3) {
        OEPCloseReqShortFrameC frame;
        decoded = frame.Decode(frame_, frameLength_);
        if (decoded) {
            dst = frame.DstChannel();
            for (OEPChannelC* candidate : records_) {
                if (candidate->mode != OEPChannelC::MODE_NONE && candidate->LChannel == dst) {
                    record = candidate;
                    break;
                }
            }
        }
    } else {
        OEPCloseReqFrameC frame;
        decoded = frame.Decode(frame_, frameLength_);
        if (decoded) {
            dst = frame.DstChannel();
            record = FindOpened(dst, frame.SrcChannel());
        }
    }
    if (!decoded) ReportError("!!! OEPLinkC::OEPChannelClosed Decode failed\n");
    if (!record) {
        DebugPrintLevelMask(1, TRACE_MASK_OEP,
                            "!!! OEPLinkC::OEPChannelClosed : CLOSE_REQ received for unknown channel %d\n", dst);
        return;
    }
    DebugPrintLevelMask(2, TRACE_MASK_OEP, "CLOSE_REQ received for channel %d/%d port %d\n", record->LChannel,
                        record->RChannel, record->port);
    ChannelClosed(record, "CLOSE_REQ received\n");
}

void OEPLinkC::ChannelClosed(OEPChannelC* record, const char* reason) {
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
void OEPLinkC::MarkOpened(OEPChannelC* record) {
    record->Opened = 1;
    record->History += "Opened\n";
    record->ResetCounters(options_.packetWindow);
    record->writeQueue.Clear();
    record->unconfirmed.Clear();
    record->received.Clear();
}

bool OEPLinkC::SendConnectConf(uint8_t result, uint8_t requester, uint8_t responder, const char* failText) {
    OEPConnectConfFrameC frame(result, requester, responder);
    if (SendFrame(frame)) return true;
    ReportError(failText);
    PostInternalEvent(OEP_CHANNEL_ERROR_E);
    return false;
}

bool OEPLinkC::SendCloseReq(const OEPChannelC* record) {
    if (options_.peerVersion < 3) {
        OEPCloseReqShortFrameC frame(record->RChannel);
        return SendFrame(frame);
    }
    OEPCloseReqFrameC frame(record->RChannel, record->LChannel);
    return SendFrame(frame);
}
