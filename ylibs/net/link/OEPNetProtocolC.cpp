/*
 * Ties a channel to a link for the object's lifetime: construction registers it, destruction
 * closes it, waits a limited time for CH_CLOSED and releases it. With a null link these steps are
 * skipped.
 */
#include "net/link/OEPNetProtocolC.h"

#include <chrono>

#include "foundation/PollWait.h"
#include "foundation/Trace.h"
#include "net/link/OEPLinkC.h"
#include "net/transport/ChannelClass.h"

OEPNetProtocolC::OEPNetProtocolC(OEPLinkC* link, uint32_t mode, uint32_t size)
    : link_(link), channel_(std::make_unique<ChannelClass>(kChannelKey, mode, size)) {
    if (link_) link_->RegisterChannel(channel_.get());
}

OEPNetProtocolC::~OEPNetProtocolC() {
    if (!link_) return;
    // The setting is the link's own, so it is replaced only for this close and then restored.
    const uint8_t remembered = link_->GetUrgentClose();
    link_->SetUrgentClose(urgentClose_);
    if (channel_->Close()) {
        DebugPrintLevelMask(2, TRACE_MASK_OEP, "OEPNetProtocolC: waiting for close\n");
        WaitClosed();
    }
    // The link must let go of the channel before it is destroyed.
    link_->ReleaseChannel(channel_.get());
    channel_.reset();
    link_->SetUrgentClose(remembered);
}

// Other events that arrive meanwhile are taken and dropped.
void OEPNetProtocolC::WaitClosed() {
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + milliseconds(OEPLinkC::kCloseWaitLimitMs + kCloseMarginMs);
    for (;;) {
        // Recomputed each round, so other events cannot extend the deadline.
        const auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
        if (left <= 0 || PollWaitOne(channel_->GetHandle()->GetHandle(), static_cast<int>(left)) != 3) return;
        uint32_t parameter = 0;
        if (channel_->GetEvent(&parameter) == CH_CLOSED) return;
    }
}
