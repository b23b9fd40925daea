#include "net/link/OEPNetProtocolC.h"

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
    const uint8_t remembered = link_->GetUrgentClose();
    link_->SetUrgentClose(urgentClose_);
    if (channel_->Close()) {
        DebugPrintLevelMask(2, TRACE_MASK_OEP, "OEPNetProtocolC: waiting for close\n");
        for (int attempt = 0; attempt < kCloseWaits; ++attempt) {
            if (PollWaitOne(channel_->GetHandle()->GetHandle(), kCloseWaitMs) != 3) continue;
            uint32_t parameter = 0;
            if (channel_->GetEvent(&parameter) == CH_CLOSED) break;
        }
    }
    link_->ReleaseChannel(channel_.get());
    channel_.reset();
    link_->SetUrgentClose(remembered);
}
