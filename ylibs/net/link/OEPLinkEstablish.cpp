// Link establishment: the CONFIG_IND exchange, the options check and the
// opening of the secure channel below the link.

#include <algorithm>
#include <chrono>
#include <thread>

#include "foundation/Trace.h"
#include "net/link/OEPConfigIndFrameC.h"
#include "net/link/OEPLinkC.h"
#include "net/link/OEPLowerChannel.h"
#include "net/transport/ChannelBaseClass.h"

namespace {

// CheckOptions compares the peer's version with this one; only a lower peer version is passed on
// to taker_.
constexpr uint8_t kOwnVersion = OEPConfigIndFrameC::kVersion;
constexpr int kRefusalPauseMs = 1000;

}  // namespace

// Sends this side's options as CONFIG_IND. Nothing is returned: a failed send sets lastError_ and
// posts OEP_CHANNEL_ERROR_E, so callers learn of it through the event. The answer time-out is
// armed only after a successful send, and only for StartConfig, which has to wait for the peer's
// reply.
void OEPLinkC::SendConfigInd(bool armAnswerTimer) {
    DebugPrintLevelMask(1, TRACE_MASK_DEFAULT, "--- Sending: max data: %d\n", options_.maxData);
    // A pending refusal is sent as max data 0, the value CheckOptions takes as a refusal on the
    // receiving side.
    OEPConfigIndFrameC frame(options_.refusal ? 0 : options_.maxData, options_.window, options_.localByte5,
                             static_cast<uint8_t>(options_.packetWindow), static_cast<uint8_t>(options_.configWord7),
                             static_cast<uint8_t>(options_.configByte24), options_.ident,
                             static_cast<uint8_t>(options_.refusal));
    frame.SetCapabilities(static_cast<uint8_t>(options_.capabilities));
    if (!SendFrame(frame)) {
        ReportError("Send CONFIG_IND error\n");
        lastError_ = OEP_ERR_LINK_DOWN;
        PostInternalEvent(OEP_CHANNEL_ERROR_E);
        return;
    }
    if (armAnswerTimer) answerTimeout_ = static_cast<int>(options_.answerTimeout);
}

// Sends an otherwise empty CONFIG_IND that carries the refusal reason. With close set, a
// successful send also ends the answer wait and reports the disconnect; after a failed send only
// the error event is posted.
void OEPLinkC::RefuseConfigInd(bool close) {
    OEPConfigIndFrameC frame(0, 0, 0, 0, 0, 0, "", static_cast<uint8_t>(options_.refusal));
    DebugPrintLevelMask(3, TRACE_MASK_OEP, "--- Rejecting : max data: %d\n", options_.maxData);
    if (!SendFrame(frame)) {
        ReportError("Send CONFIG_IND rejection error\n");
        PostInternalEvent(OEP_CHANNEL_ERROR_E);
        return;
    }
    if (!close) return;
    answerTimeout_ = INFINITE;
    ReportComm(COMM_DISCONECTED);
}

// Decodes the received CONFIG_IND, takes the peer's values over and tells
// whether its options are acceptable (11), bad (12) or a refusal (13).
int OEPLinkC::CheckOptions() {
    OEPConfigIndFrameC received(OEPOptionsC::kMaxData, 255, 0, 7, 0, 0, "", 0);
    // An undecodable frame returns here before any option is changed, so the values held so far
    // stay in force.
    if (!received.Decode(frame_, frameLength_)) {
        lastError_ = OEP_ERR_UNEXPECTED_FRAME;
        ReportError("Invalid CONFIG_IND packet!:\n");
        DebugHexDump(frame_, std::min(frameLength_, OEPFrameTakerC::kDumpBytes), "", 16, 1, TRACE_MASK_DEFAULT);
        return OEP_CONFIG_IND_BAD_E;
    }
    DebugHexDump(frame_, std::min(frameLength_, OEPFrameTakerC::kDumpBytes), "", 16, 3, TRACE_MASK_OEP);
    int result = OEP_CONFIG_IND_E;
    // Either side can refuse: the peer by max data 0, this side by a refusal set earlier.
    // Negotiation is then skipped, and a nonzero reason from the peer replaces the own one.
    if (received.MaxData() == 0 || options_.refusal != 0) {
        lastError_ = OEP_ERR_OPTIONS_REJECTED;
        result = OEP_CONFIG_IND_REJECTED_E;
        if (received.Refusal() != 0) options_.refusal = received.Refusal();
        ReportError("OEP OPTIONS REJECTED\n");
        // Blocks the calling thread for a second, so the result reaches the caller only after the
        // pause.
        std::this_thread::sleep_for(std::chrono::milliseconds(kRefusalPauseMs));
    } else {
        // A differing value is negotiated down, or an error when negotiation is off.
        auto compare = [&](uint32_t theirs, auto& own) {
            // With negotiation on, own 4096 against their 2048 becomes 2048, while own 2048
            // against their 4096 stays. With it off, either difference gives OEP_CONFIG_IND_BAD_E
            // and leaves the own value alone.
            if (theirs == own) return;
            if (options_.negotiate) {
                own = static_cast<std::remove_reference_t<decltype(own)>>(std::min<uint32_t>(own, theirs));
                return;
            }
            lastError_ = OEP_ERR_WRONG_OPTIONS;
            result = OEP_CONFIG_IND_BAD_E;
        };
        compare(received.MaxData(), options_.maxData);
        compare(received.Window(), options_.window);
        // Sequence numbers travel in 4 bits: a window of 0 or above 16 cannot work.
        if (received.PacketWindow() == 0 || received.PacketWindow() > OEPOptionsC::kMaxPacketWindow) {
            lastError_ = OEP_ERR_WRONG_OPTIONS;
            result = OEP_CONFIG_IND_BAD_E;
        } else {
            compare(received.PacketWindow(), options_.packetWindow);
        }
    }
    // These peer values are stored for bad and refused options too; only the low two capability
    // bits are kept.
    options_.peerByte5 = received.LocalByte5();
    options_.peerVersion = received.Version();
    options_.peerCapabilities = received.Capabilities() & 3;
    if (options_.peerVersion < kOwnVersion) {
        taker_.SetPeerVersion(options_.peerVersion);
        DebugPrintLevelMask(1, TRACE_MASK_DEFAULT, "OEPLinkC::CheckOptions: fallback from OEP version %d to %d\n",
                            kOwnVersion, options_.peerVersion);
    }
    // Overrides the configured reconnect values for peers up to and including version 4; a version
    // 5 peer leaves them as they are.
    if (options_.peerVersion <= 4) {
        options_.reconnectDelay = 100;
        options_.reconnectAttempts = 7;
    }
    UseMaxData();
    DebugPrintLevelMask(1, TRACE_MASK_DEFAULT, "OEP negotiated max data: %d\n", options_.maxData);
    DebugPrintLevelMask(1, TRACE_MASK_DEFAULT, "OEP negotiated window  : %d\n", options_.packetWindow);
    // Unlike the peer values above, these three change only when the options were accepted.
    if (result == OEP_CONFIG_IND_E) {
        options_.peerWord7 = received.ConfigWord7();
        options_.peerByte24 = received.ConfigByte24();
        options_.peerIdent = received.Ident();
    }
    return result;
}

void OEPLinkC::StartConfig() { SendConfigInd(true); }

void OEPLinkC::AnswerConfig() {
    SendConfigInd(false);
    LinkUp();
}

void OEPLinkC::QuickConfigInd() { DebugPrintLevelMask(4, TRACE_MASK_OEP, "Quick CONFIG_IND\n"); }

void OEPLinkC::RefuseConfig() { RefuseConfigInd(false); }

void OEPLinkC::RefuseConfigAndClose() { RefuseConfigInd(true); }

// Ends the answer wait first, or it would run out on a link that is already up. StartLinkTimers
// reads peerVersion, so CheckOptions must have stored it by then.
void OEPLinkC::LinkUp() {
    answerTimeout_ = INFINITE;
    StartLinkTimers();
    ReportComm(COMM_CONNECT);
}

void OEPLinkC::OpenLowerChannel() {
    if (!lower_ || !lower_->Open(nullptr)) PostInternalEvent(OEP_CHANNEL_ERROR_E);
}

// OEPSecureLastError gives 0 without a channel or operation, and lastError_ then stays
// OEP_ERR_YSS. Error 1 maps to OEP_ERR_YSS itself and error 10 to OEP_ERR_YSS + 9.
void OEPLinkC::SecureChannelError() {
    lastError_ = OEP_ERR_YSS;
    const uint32_t error = OEPSecureLastError(secure_, lower_);
    DebugPrint("OEPLinkC: YSS error %d)\n", error);
    // YSSE_DISCONNECT (1) .. YSSE_COMMUNICATION_ERROR (10) follow OEP_ERR_YSS in order.
    if (error >= 1 && error <= 10) lastError_ = OEP_ERR_YSS - 1 + error;
    ReportComm(COMM_DISCONECTED);
}
