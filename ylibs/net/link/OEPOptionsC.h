#pragma once

#include <cstdint>

#include "foundation/StringC.h"

// Options of an OEP link: the own values announced in CONFIG_IND, the timers,
// and the values the peer announced.
class OEPOptionsC {
public:
    static constexpr uint16_t kMaxData = 4091;
    // Sequence numbers travel in 4 bits.
    static constexpr uint32_t kMaxPacketWindow = 16;
    static constexpr uint32_t kMinTimer = 1000;

    // The defaults: (4091, 255, 0, 60000, 0, 1, 7, 0, 0, "", 1, 0, 0, 0, 0, 0, 0, 500, 2, 0x7fffffff).
    OEPOptionsC();
    OEPOptionsC(uint16_t maxData, uint8_t window, uint8_t localByte5, uint32_t answerTimeout, uint32_t inactivityTimeout,
                uint8_t negotiate, uint32_t packetWindow, uint32_t configWord7, uint32_t configByte24,
                const StringC& ident, uint32_t lowerChannelMode, uint32_t refusal, uint8_t secure, uint8_t peerByte5,
                uint32_t peerVersion, uint32_t keepAliveInterval, uint32_t capabilities, uint32_t reconnectDelay,
                uint32_t reconnectAttempts, uint32_t channelIdLimit);

    // Every bound of SetOptions holds.
    bool IsValid() const;

    uint8_t negotiate;
    uint16_t maxData;
    uint8_t window;
    uint8_t localByte5;
    uint8_t peerByte5;
    uint32_t answerTimeout;
    uint32_t inactivityTimeout;
    uint32_t packetWindow;
    uint32_t configWord7;
    uint32_t peerWord7 = 0;
    uint32_t configByte24;
    StringC ident;
    uint32_t peerByte24 = 0;
    StringC peerIdent;
    uint32_t lowerChannelMode;
    uint32_t refusal;
    uint8_t secure;
    uint32_t peerVersion;
    uint32_t keepAliveInterval;
    uint32_t capabilities;
    uint32_t peerCapabilities = 0;
    uint32_t reconnectDelay;
    uint32_t reconnectAttempts;
    uint32_t channelIdLimit;
};
