// The answer, inactivity and keep-alive timers.

#include "net/link/OEPLinkTimersC.h"

#include "foundation/PollWait.h"
#include "foundation/Trace.h"
#include "net/link/OEPKeepAliveFrameC.h"
#include "net/link/OEPLinkC.h"

OEPLinkTimersC::OEPLinkTimersC(OEPLinkC& link, uintptr_t inactivityKey, uintptr_t keepAliveKey)
    : link_(link), inactivityTimer_(inactivityKey), keepAliveTimer_(keepAliveKey) {}

void OEPLinkTimersC::CancelAnswer() { answerTimeout_ = INFINITE; }

// Must run before the wanted options replace the current ones, or no difference would be found. An
// interval that is zero or unchanged leaves its timer as it is. The peer's version comes from the
// current options.
void OEPLinkTimersC::OptionsChanging(const OEPOptionsC& wanted, const OEPOptionsC& current) {
    if (wanted.inactivityTimeout != 0 && wanted.inactivityTimeout != current.inactivityTimeout)
        inactivityTimer_.Start(static_cast<int>(wanted.inactivityTimeout));
    if (wanted.keepAliveInterval != 0 && wanted.keepAliveInterval != current.keepAliveInterval &&
        current.peerVersion >= 4)
        keepAliveTimer_.Start(static_cast<int>(wanted.keepAliveInterval));
}

void OEPLinkTimersC::Start() {
    const OEPOptionsC& options = link_.options_;
    if (options.inactivityTimeout != 0) inactivityTimer_.Start(static_cast<int>(options.inactivityTimeout));
    if (options.peerVersion >= 4 && options.keepAliveInterval != 0) {
        keepAliveTimer_.Start(static_cast<int>(options.keepAliveInterval));
        // Clears a request left open by an earlier run, which would otherwise make the first
        // expiry count as a lost peer.
        keepAliveOutstanding_ = 0;
    }
}

// keepAliveOutstanding_ is not cleared here; Start does that when it starts the keep-alive timer
// again.
void OEPLinkTimersC::StopAll() {
    inactivityTimer_.Stop();
    keepAliveTimer_.Stop();
    answerTimeout_ = INFINITE;
}

// No answer while online: every call that is not connected yet is closed, so
// that nobody waits for its channel forever. The link stays up.
void OEPLinkTimersC::AnswerTimerExpired() {
    link_.ReportError("AnswerTimerExpired in OEP_ONLINE_S\n");
    link_.channels_.CloseUnansweredCalls();
    // Without this the link thread's wait would keep timing out after the calls are closed.
    answerTimeout_ = INFINITE;
}

void OEPLinkTimersC::ConfigAnswerTimeout() {
    DebugPrintLevelMask(0, TRACE_MASK_DEFAULT, "OEP: answer timer expired in %s\n", OEPStateName(link_.state_));
    answerTimeout_ = INFINITE;
    // Set before LinkDown, which fills in OEP_ERR_LINK_DOWN only when no error is recorded yet.
    link_.lastError_ = OEP_ERR_ANSWER_TIMEOUT;
    link_.LinkDown();
}

void OEPLinkTimersC::InactivityTimeout() {
    link_.ReportError("OEP inactivity timeout\n");
    inactivityTimer_.Stop();
    link_.lastError_ = OEP_ERR_INACTIVITY_TIMEOUT;
    link_.LinkDown();
}

// The first expiry sends a request and the next one, if no confirmation came between, takes the
// link down. With an interval of 30000 ms and no other restart, a silent peer is noticed after
// about 60 seconds.
void OEPLinkTimersC::KeepAliveTimeout() {
    keepAliveTimer_.Stop();
    if (keepAliveOutstanding_) {
        link_.lastError_ = OEP_ERR_KEEPALIVE_TIMEOUT;
        link_.LinkDown();
        return;
    }
    OEPKeepAliveFrameC request(OEPKeepAliveFrameC::REQUEST);
    if (!link_.SendFrame(request)) {
        link_.ReportError("Send KEEPALIVE error\n");
        link_.PostInternalEvent(OEP_CHANNEL_ERROR_E);
        return;
    }
    const uint32_t interval = link_.options_.keepAliveInterval;
    if (interval != 0) keepAliveTimer_.Start(static_cast<int>(interval));
    keepAliveOutstanding_ = 1;
}

void OEPLinkTimersC::SendKeepAliveConf() {
    OEPKeepAliveFrameC confirmation(OEPKeepAliveFrameC::CONFIRM);
    if (link_.SendFrame(confirmation)) return;
    link_.ReportError("Send KEEPALIVE_CONF error\n");
    link_.PostInternalEvent(OEP_CHANNEL_ERROR_E);
}

// Clears the mark before the next expiry can read it as a missing answer, and starts a full new
// interval.
void OEPLinkTimersC::KeepAliveConfirmation() {
    keepAliveOutstanding_ = 0;
    const uint32_t interval = link_.options_.keepAliveInterval;
    if (interval != 0) keepAliveTimer_.Start(static_cast<int>(interval));
}
