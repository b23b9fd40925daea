#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include "foundation/StringC.h"
#include "net/link/OEPLockedFifoC.h"
#include "net/transport/PacketQueueC.h"

class ChannelBaseClass;

// The link's record of one registered channel: its ids and port, its open
// state, its sequence counters and its queues of pieces and handles.
class OEPChannelC {
public:
    enum { MODE_NONE = 0, MODE_CALL = 1, MODE_LISTEN = 2 };

    // A counter modulo the packet window.
    struct SeqCounterC {
        uint32_t value = 0;
        uint32_t modulus = 1;
        void Advance() { value = (value + 1) % modulus; }
    };
    // A received DATA waiting for the user's response.
    struct ReceivedC {
        uint32_t handle;
        uint32_t lowerHandle;
        uint32_t sequence;  // expected after this frame
    };
    // A sent DATA waiting for the peer's DATA_CONF.
    struct UnconfirmedC {
        uint32_t userHandle;
        uint32_t sendHandle;
        uint32_t sequence;
    };

    OEPChannelC(uint32_t id, ChannelBaseClass* channel, uint16_t port, uint8_t lChannel, uint8_t rChannel,
                uint32_t packetWindow, uint32_t reconnectDelay, uint32_t reconnectAttempts);
    ~OEPChannelC();
    OEPChannelC(const OEPChannelC&) = delete;
    OEPChannelC& operator=(const OEPChannelC&) = delete;

    // Pieces queued plus pieces sent and not confirmed.
    uint32_t Pending() const;
    // False when every attempt is used; else counts one, gives the delay to
    // wait in *delay and doubles the next one when asked.
    bool ScheduleReconnect(bool doubleDelay, uint32_t* delay);
    // Mode, Opened and the sequence counters to 0; text appended to the history.
    void MarkClosed(const char* text);
    // The five counters start again at 0 modulo packetWindow.
    void ResetCounters(uint32_t packetWindow);
    // CloseWaiting := 1; the close clock starts.
    void StartCloseWait();
    // The peer confirmed frames while the close waits.
    void NoteCloseProgress();
    // Ms until a postponed close goes ahead with pieces still pending: silenceMs
    // after the start or the last progress, and never later than limitMs after
    // the start; 0 or less when due.
    int64_t MsUntilCloseDue(int silenceMs, int limitMs) const;

    const uint32_t id;
    ChannelBaseClass* const channel;
    uint16_t port;
    uint8_t LChannel;
    uint8_t RChannel;
    uint32_t mode = MODE_NONE;
    uint8_t Opened = 0;
    uint8_t OpenRequested = 0;
    uint8_t CloseWaiting = 0;
    SeqCounterC QueuedFrameSeqNo;
    SeqCounterC SentFrameSeqNo;
    SeqCounterC ConfirmedSeqNo;
    SeqCounterC ReceivedFrameSeqNo;
    SeqCounterC NextExpected;
    uint8_t SendDataConf = 1;
    uint32_t reconnectAttemptsMade = 0;
    uint32_t reconnectAttemptsMax;
    uint32_t reconnectDelay;
    OEPLockedFifoC<ReceivedC> received;
    OEPLockedFifoC<UnconfirmedC> unconfirmed;
    PacketQueueC writeQueue;
    std::atomic<uint32_t> lastResponseHandle{0};
    uint32_t lastConfirmedHandle = 0;
    StringC History;

private:
    std::chrono::steady_clock::time_point closeStart_;
    std::chrono::steady_clock::time_point closeProgress_;
};
