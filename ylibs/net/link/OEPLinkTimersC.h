#pragma once

#include <atomic>
#include <cstdint>

#include "foundation/WaitableTimerClass.h"

class OEPLinkC;
class OEPOptionsC;

// The link's timers: the answer time-out of the link thread's wait, the
// inactivity timer and the keep-alive exchange. Owned by one OEPLinkC and
// run on its thread under its main lock.
class OEPLinkTimersC {
public:
    OEPLinkTimersC(OEPLinkC& link, uintptr_t inactivityKey, uintptr_t keepAliveKey);

    WaitableTimerClass& Inactivity() { return inactivityTimer_; }
    WaitableTimerClass& KeepAlive() { return keepAliveTimer_; }

    // The time-out of the link thread's next wait: INFINITE unless an answer
    // is awaited. Read by the link thread before it takes the main lock.
    int AnswerTimeout() const { return answerTimeout_; }
    void ArmAnswer(int ms) { answerTimeout_ = ms; }
    void CancelAnswer();

    // Restarts the running timers whose interval the new options change.
    void OptionsChanging(const OEPOptionsC& wanted, const OEPOptionsC& current);
    // Both timers measure the time since the last data traffic.
    void Start();
    // The link is lost: no timer may fire for it any more.
    void StopAll();

    // Actions.
    void AnswerTimerExpired();
    void ConfigAnswerTimeout();
    void InactivityTimeout();
    void KeepAliveTimeout();
    void SendKeepAliveConf();
    void KeepAliveConfirmation();

private:
    OEPLinkC& link_;
    WaitableTimerClass inactivityTimer_;
    WaitableTimerClass keepAliveTimer_;
    uint8_t keepAliveOutstanding_ = 0;
    std::atomic<int> answerTimeout_{-1};
};
