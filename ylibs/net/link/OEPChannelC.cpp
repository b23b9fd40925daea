/*
 * Holds the state of one channel on a link: frames waiting or unconfirmed, sequence counters,
 * reconnect attempts and the timing of a close. The methods change or report this state and leave
 * sending, waiting and reconnecting to the caller. StartCloseWait must come before
 * NoteCloseProgress and MsUntilCloseDue, as it sets both times they work with.
 */
#include "net/link/OEPChannelC.h"

#include <algorithm>

#include "foundation/Trace.h"

OEPChannelC::OEPChannelC(uint32_t id, ChannelBaseClass* channel, uint16_t port, uint8_t lChannel, uint8_t rChannel,
                         uint32_t packetWindow, uint32_t reconnectDelay, uint32_t reconnectAttempts)
    : id(id),
      channel(channel),
      port(port),
      LChannel(lChannel),
      RChannel(rChannel),
      reconnectAttemptsMax(reconnectAttempts),
      reconnectDelay(reconnectDelay) {
    ResetCounters(packetWindow);
}

OEPChannelC::~OEPChannelC() {
    if (unconfirmed.Count() > 0) {
        DebugPrintLevelMask(1, TRACE_MASK_OEP, "Channel %d/%d: Unconfirmed sent handles: %d\n", LChannel, RChannel,
                            unconfirmed.Count());
    }
    ReceivedC oldest;
    // Peek leaves the entry in the queue, so the count printed below still includes it.
    if (received.Peek(&oldest)) {
        DebugPrintLevelMask(1, TRACE_MASK_OEP, "Channel %d/%d: Unconfirmed receive handles: %d.\n", LChannel, RChannel,
                            received.Count());
        DebugPrintLevelMask(1, TRACE_MASK_OEP, "Channel %d/%d: First handle: L:%d,P:%d,S:%d. Last: %d, LastServiced: %d\n",
                            LChannel, RChannel, oldest.handle, oldest.lowerHandle, oldest.sequence,
                            lastResponseHandle.load(), lastConfirmedHandle);
    }
}

uint32_t OEPChannelC::Pending() const {
    return static_cast<uint32_t>(writeQueue.Count() + unconfirmed.Count());
}

bool OEPChannelC::ScheduleReconnect(bool doubleDelay, uint32_t* delay) {
    // Once the attempts are used up, *delay is left untouched.
    if (reconnectAttemptsMade >= reconnectAttemptsMax) return false;
    DebugPrintLevelMask(3, TRACE_MASK_OEP, "Delaying reconnect by %d ms for channel %d\n", reconnectDelay, LChannel);
    ++reconnectAttemptsMade;
    *delay = reconnectDelay;
    // Doubled after *delay is set, so the new delay holds from the next attempt: 1000, 2000, 4000.
    if (doubleDelay) reconnectDelay *= 2;
    return true;
}

void OEPChannelC::MarkClosed(const char* text) {
    mode = MODE_NONE;
    Opened = 0;
    // Resets the values but keeps each counter's window, unlike ResetCounters.
    for (SeqCounterC* counter : {&QueuedFrameSeqNo, &SentFrameSeqNo, &ConfirmedSeqNo, &ReceivedFrameSeqNo, &NextExpected})
        counter->value = 0;
    History += text;
}

void OEPChannelC::ResetCounters(uint32_t packetWindow) {
    // A window of 0 is raised to 1.
    for (SeqCounterC* counter : {&QueuedFrameSeqNo, &SentFrameSeqNo, &ConfirmedSeqNo, &ReceivedFrameSeqNo, &NextExpected})
        *counter = SeqCounterC{0, packetWindow > 0 ? packetWindow : 1};
}

void OEPChannelC::StartCloseWait() {
    CloseWaiting = 1;
    closeStart_ = std::chrono::steady_clock::now();
    closeProgress_ = closeStart_;
}

void OEPChannelC::NoteCloseProgress() { closeProgress_ = std::chrono::steady_clock::now(); }

int64_t OEPChannelC::MsUntilCloseDue(int silenceMs, int limitMs) const {
    using std::chrono::milliseconds;
    // Progress postpones the silence deadline but not the overall limit. With 5000 and 30000,
    // progress at 28000 leaves the close due at 30000, not 33000. A deadline already passed gives
    // a negative result.
    const auto due = std::min(closeProgress_ + milliseconds(silenceMs), closeStart_ + milliseconds(limitMs));
    return std::chrono::duration_cast<milliseconds>(due - std::chrono::steady_clock::now()).count();
}
