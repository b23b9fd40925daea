// The answer, inactivity and keep-alive timers, and the loss of the link.

#include "foundation/Trace.h"
#include "net/link/OEPChannelC.h"
#include "net/link/OEPKeepAliveFrameC.h"
#include "net/link/OEPLinkC.h"
#include "net/transport/ChannelBaseClass.h"

// Both timers measure the time since the last data traffic.
void OEPLinkC::StartLinkTimers() {
    if (options_.inactivityTimeout != 0) inactivityTimer_.Start(static_cast<int>(options_.inactivityTimeout));
    if (options_.peerVersion >= 4 && options_.keepAliveInterval != 0) {
        keepAliveTimer_.Start(static_cast<int>(options_.keepAliveInterval));
        keepAliveOutstanding_ = 0;
    }
}

// No answer while online: every call that is not connected yet is closed, so
// that nobody waits for its channel forever. The link stays up.
void OEPLinkC::AnswerTimerExpired() {
    ReportError("AnswerTimerExpired in OEP_ONLINE_S\n");
    for (OEPChannelC* record : records_) {
        if (record->mode != OEPChannelC::MODE_CALL || record->Opened) continue;
        record->OpenRequested = 0;
        ChannelClosed(record, "Answer timer expired\n");
        DebugPrintLevelMask(1, TRACE_MASK_DEFAULT, "Notified channel closed\n");
    }
    answerTimeout_ = INFINITE;
}

void OEPLinkC::ConfigAnswerTimeout() {
    DebugPrintLevelMask(0, TRACE_MASK_DEFAULT, "OEP: answer timer expired in %s\n", OEPStateName(state_));
    answerTimeout_ = INFINITE;
    lastError_ = OEP_ERR_ANSWER_TIMEOUT;
    LinkDown();
}

void OEPLinkC::InactivityTimeout() {
    ReportError("OEP inactivity timeout\n");
    inactivityTimer_.Stop();
    lastError_ = OEP_ERR_INACTIVITY_TIMEOUT;
    LinkDown();
}

void OEPLinkC::KeepAliveTimeout() {
    keepAliveTimer_.Stop();
    if (keepAliveOutstanding_) {
        lastError_ = OEP_ERR_KEEPALIVE_TIMEOUT;
        LinkDown();
        return;
    }
    OEPKeepAliveFrameC request(OEPKeepAliveFrameC::REQUEST);
    if (!SendFrame(request)) {
        ReportError("Send KEEPALIVE error\n");
        PostInternalEvent(OEP_CHANNEL_ERROR_E);
        return;
    }
    if (options_.keepAliveInterval != 0) keepAliveTimer_.Start(static_cast<int>(options_.keepAliveInterval));
    keepAliveOutstanding_ = 1;
}

void OEPLinkC::SendKeepAliveConf() {
    OEPKeepAliveFrameC confirmation(OEPKeepAliveFrameC::CONFIRM);
    if (SendFrame(confirmation)) return;
    ReportError("Send KEEPALIVE_CONF error\n");
    PostInternalEvent(OEP_CHANNEL_ERROR_E);
}

void OEPLinkC::KeepAliveConfirmation() {
    keepAliveOutstanding_ = 0;
    if (options_.keepAliveInterval != 0) keepAliveTimer_.Start(static_cast<int>(options_.keepAliveInterval));
}

void OEPLinkC::UnexpectedFrame() {
    const int code = frameLength_ > 0 ? frame_[0] & 0x0F : 0;
    lastError_ = OEP_ERR_UNEXPECTED_FRAME;
    ReportError(StringC::Format("OEP Error: UNEXPECTED FRAME: %d in state %s. State log: %s\n", code,
                                OEPStateName(state_), ""));
    LinkDown();
}

// Every fatal path ends here: every channel is closed, the connection too.
void OEPLinkC::LinkDown() {
    inactivityTimer_.Stop();
    keepAliveTimer_.Stop();
    answerTimeout_ = INFINITE;
    for (OEPChannelC* record : records_) {
        if (record->Opened) pairSets_[record->LChannel]->Clear(record->RChannel);
        else if (record->mode == OEPChannelC::MODE_CALL) CancelReconnectDelay(record->LChannel);
        record->MarkClosed("LinkDown\n");
        record->channel->PostClosed();
    }
    closeDone_.Post();
    if (tcp_) tcp_->Close();
    if (lastError_ == OEP_ERR_NONE) lastError_ = OEP_ERR_LINK_DOWN;
    dropInput_ = true;  // what the lower channel still holds belongs to the lost link
    ReportComm(COMM_DISCONECTED);
}
