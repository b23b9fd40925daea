// Link establishment: the CONFIG_IND exchange, the options check and the
// opening of the secure channel below the link.

#include "net/link/OEPLinkEstablishmentC.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "foundation/Trace.h"
#include "net/link/OEPConfigIndFrameC.h"
#include "net/link/OEPLinkC.h"
#include "net/link/OEPLowerChannel.h"
#include "net/transport/ChannelBaseClass.h"

namespace {

// Peers below this version make CheckOptions hand their version to the link's taker_; equal or
// higher ones leave it alone.
constexpr uint8_t kOwnVersion = OEPConfigIndFrameC::kVersion;
constexpr int kRejectedOptionsPauseMs = 1000;

}  // namespace

// Builds CONFIG_IND from the link's options and sends it. Failure is signalled through lastError_
// and a posted OEP_CHANNEL_ERROR_E, not to the caller. StartConfig passes true because it awaits a
// reply; AnswerConfig passes false because it is the reply.
void OEPLinkEstablishmentC::SendConfigInd(bool armAnswerTimer) {
    const OEPOptionsC& options = link_.options_;
    DebugPrintLevelMask(1, TRACE_MASK_DEFAULT, "--- Sending: max data: %d\n", options.maxData);
    // Max data 0 marks the frame as a refusal for the receiver, even though the window and the
    // other values are still filled in.
    OEPConfigIndFrameC frame(options.refusal ? 0 : options.maxData, options.window, options.localByte5,
                             static_cast<uint8_t>(options.packetWindow), static_cast<uint8_t>(options.configWord7),
                             static_cast<uint8_t>(options.configByte24), options.ident,
                             static_cast<uint8_t>(options.refusal));
    frame.SetCapabilities(static_cast<uint8_t>(options.capabilities));
    if (!link_.SendFrame(frame)) {
        link_.ReportError("Send CONFIG_IND error\n");
        link_.lastError_ = OEP_ERR_LINK_DOWN;
        link_.PostInternalEvent(OEP_CHANNEL_ERROR_E);
        return;
    }
    // Reached only when the frame went out, so no answer is awaited for a CONFIG_IND that was
    // never sent.
    if (armAnswerTimer) link_.timers_.ArmAnswer(static_cast<int>(options.answerTimeout));
}

// The zero max data makes the frame a refusal, and options.refusal gives the reason. lastError_ is
// left alone, so an error that CheckOptions recorded survives. The close steps run only if the
// frame was sent.
void OEPLinkEstablishmentC::RefuseConfigInd(bool close) {
    const OEPOptionsC& options = link_.options_;
    OEPConfigIndFrameC frame(0, 0, 0, 0, 0, 0, "", static_cast<uint8_t>(options.refusal));
    DebugPrintLevelMask(3, TRACE_MASK_OEP, "--- Rejecting : max data: %d\n", options.maxData);
    if (!link_.SendFrame(frame)) {
        link_.ReportError("Send CONFIG_IND rejection error\n");
        link_.PostInternalEvent(OEP_CHANNEL_ERROR_E);
        return;
    }
    if (!close) return;
    link_.timers_.CancelAnswer();
    link_.ReportComm(COMM_DISCONECTED);
}

// Decodes the received CONFIG_IND, takes the peer's values over and tells
// whether its options are acceptable (11), bad (12) or a refusal (13).
int OEPLinkEstablishmentC::CheckOptions() {
    OEPOptionsC& options = link_.options_;
    OEPConfigIndFrameC received(OEPOptionsC::kMaxData, 255, 0, 7, 0, 0, "", 0);
    // Returns before the options are touched; a damaged frame cannot alter values agreed earlier.
    if (!received.Decode(link_.frame_, link_.frameLength_)) {
        link_.lastError_ = OEP_ERR_UNEXPECTED_FRAME;
        link_.ReportError("Invalid CONFIG_IND packet!:\n");
        DebugHexDump(link_.frame_, std::min(link_.frameLength_, OEPFrameTakerC::kDumpBytes), "", 16, 1,
                     TRACE_MASK_DEFAULT);
        return OEP_CONFIG_IND_BAD_E;
    }
    DebugHexDump(link_.frame_, std::min(link_.frameLength_, OEPFrameTakerC::kDumpBytes), "", 16, 3, TRACE_MASK_OEP);
    int result = OEP_CONFIG_IND_E;
    // A refusal already set on this side rejects the peer even if its values would match. The
    // options are not compared in this branch, so maxData and the windows keep their own values.
    if (received.MaxData() == 0 || options.refusal != 0) {
        link_.lastError_ = OEP_ERR_OPTIONS_REJECTED;
        result = OEP_CONFIG_IND_REJECTED_E;
        if (received.Refusal() != 0) options.refusal = received.Refusal();
        link_.ReportError("OEP OPTIONS REJECTED\n");
        // Holds up the calling thread for one second before the rejection is returned.
        std::this_thread::sleep_for(std::chrono::milliseconds(kRejectedOptionsPauseMs));
    } else {
        // A differing value is negotiated down, or an error when negotiation is off.
        auto compare = [&](uint32_t theirs, auto& own) {
            // Takes the smaller value when negotiating: own 16 and their 8 give 8, own 8 and their
            // 16 stay at 8. Without negotiation a difference in either direction is an error and
            // own is not changed.
            if (theirs == own) return;
            if (options.negotiate) {
                own = static_cast<std::remove_reference_t<decltype(own)>>(std::min<uint32_t>(own, theirs));
                return;
            }
            link_.lastError_ = OEP_ERR_WRONG_OPTIONS;
            result = OEP_CONFIG_IND_BAD_E;
        };
        // A mismatch does not end the checks. With negotiation on, maxData and window may already
        // be lowered here when the packet window below turns the result bad.
        compare(received.MaxData(), options.maxData);
        compare(received.Window(), options.window);
        // Sequence numbers travel in 4 bits: a window of 0 or above 16 cannot work.
        if (received.PacketWindow() == 0 || received.PacketWindow() > OEPOptionsC::kMaxPacketWindow) {
            link_.lastError_ = OEP_ERR_WRONG_OPTIONS;
            result = OEP_CONFIG_IND_BAD_E;
        } else {
            // The range test comes before negotiation: with an own window of 8, a peer's 17 is bad
            // although the smaller value would be 8, while a peer's 16 gives 8.
            compare(received.PacketWindow(), options.packetWindow);
        }
    }
    // Stored whatever the result, so after a refusal the options still describe the peer that sent
    // it. The mask keeps the low two bits: 7 becomes 3.
    options.peerByte5 = received.LocalByte5();
    options.peerVersion = received.Version();
    options.peerCapabilities = received.Capabilities() & 3;
    if (options.peerVersion < kOwnVersion) {
        link_.taker_.SetPeerVersion(options.peerVersion);
        DebugPrintLevelMask(1, TRACE_MASK_DEFAULT, "OEPLinkC::CheckOptions: fallback from OEP version %d to %d\n",
                            kOwnVersion, options.peerVersion);
    }
    // Replaces whatever reconnect values were configured, for version 4 as well as older peers.
    if (options.peerVersion <= 4) {
        options.reconnectDelay = 100;
        options.reconnectAttempts = 7;
    }
    // Called after the comparisons, when options.maxData already holds the negotiated value.
    link_.UseMaxData();
    DebugPrintLevelMask(1, TRACE_MASK_DEFAULT, "OEP negotiated max data: %d\n", options.maxData);
    DebugPrintLevelMask(1, TRACE_MASK_DEFAULT, "OEP negotiated window  : %d\n", options.packetWindow);
    // Bad or refused options leave these three at their earlier values.
    if (result == OEP_CONFIG_IND_E) {
        options.peerWord7 = received.ConfigWord7();
        options.peerByte24 = received.ConfigByte24();
        options.peerIdent = received.Ident();
    }
    return result;
}

void OEPLinkEstablishmentC::StartConfig() { SendConfigInd(true); }

// The peer's CONFIG_IND has already arrived, so there is no reply to wait for and the link goes up
// at once.
void OEPLinkEstablishmentC::AnswerConfig() {
    SendConfigInd(false);
    LinkUp();
}

void OEPLinkEstablishmentC::QuickConfigInd() { DebugPrintLevelMask(4, TRACE_MASK_OEP, "Quick CONFIG_IND\n"); }

void OEPLinkEstablishmentC::RefuseConfig() { RefuseConfigInd(false); }

void OEPLinkEstablishmentC::RefuseConfigAndClose() { RefuseConfigInd(true); }

// The answer wait must end here, or its time-out would still strike the running link. Start
// decides on keep-alive by peerVersion, so the peer's CONFIG_IND has to be checked first.
void OEPLinkEstablishmentC::LinkUp() {
    link_.timers_.CancelAnswer();
    link_.timers_.Start();
    link_.ReportComm(COMM_CONNECT);
}

// A missing channel and a failed Open both end in the same posted event.
void OEPLinkEstablishmentC::OpenLowerChannel() {
    if (!link_.lower_ || !link_.lower_->Open(nullptr)) link_.PostInternalEvent(OEP_CHANNEL_ERROR_E);
}

// The general code is set first and stays when the channel reports 0 or a value above 10. Errors 1
// to 10 are shifted: 3 becomes OEP_ERR_YSS + 2.
void OEPLinkEstablishmentC::SecureChannelError() {
    link_.lastError_ = OEP_ERR_YSS;
    const uint32_t error = OEPSecureLastError(link_.secure_, link_.lower_);
    DebugPrint("OEPLinkC: YSS error %d)\n", error);
    // YSSE_DISCONNECT (1) .. YSSE_COMMUNICATION_ERROR (10) follow OEP_ERR_YSS in order.
    if (error >= 1 && error <= 10) link_.lastError_ = OEP_ERR_YSS - 1 + error;
    link_.ReportComm(COMM_DISCONECTED);
}
