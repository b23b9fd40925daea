/*
 * Builds a link's options from arguments or fixed defaults and checks their bounds. The
 * constructors check nothing: an out-of-range value is stored as given until IsValid is asked. The
 * default set passes that check.
 */
#include "net/link/OEPOptionsC.h"

OEPOptionsC::OEPOptionsC() : OEPOptionsC(4091, 255, 0, 60000, 0, 1, 7, 0, 0, "", 1, 0, 0, 0, 0, 0, 0, 500, 2, 0x7fffffff) {}

// The arguments are not in member order and integer types convert silently, so match each one by
// position. peerWord7, peerByte24, peerIdent and peerCapabilities have no argument and start at
// zero or empty.
OEPOptionsC::OEPOptionsC(uint16_t maxData, uint8_t window, uint8_t localByte5, uint32_t answerTimeout,
                         uint32_t inactivityTimeout, uint8_t negotiate, uint32_t packetWindow, uint32_t configWord7,
                         uint32_t configByte24, const StringC& ident, uint32_t lowerChannelMode, uint32_t refusal,
                         uint8_t secure, uint8_t peerByte5, uint32_t peerVersion, uint32_t keepAliveInterval,
                         uint32_t capabilities, uint32_t reconnectDelay, uint32_t reconnectAttempts,
                         uint32_t channelIdLimit)
    : negotiate(negotiate),
      maxData(maxData),
      window(window),
      localByte5(localByte5),
      peerByte5(peerByte5),
      answerTimeout(answerTimeout),
      inactivityTimeout(inactivityTimeout),
      packetWindow(packetWindow),
      configWord7(configWord7),
      configByte24(configByte24),
      ident(ident),
      lowerChannelMode(lowerChannelMode),
      refusal(refusal),
      secure(secure),
      peerVersion(peerVersion),
      keepAliveInterval(keepAliveInterval),
      capabilities(capabilities),
      reconnectDelay(reconnectDelay),
      reconnectAttempts(reconnectAttempts),
      channelIdLimit(channelIdLimit) {}

bool OEPOptionsC::IsValid() const {
    if (answerTimeout < kMinTimer) return false;
    // Zero passes here and for keepAliveInterval, while 1 to 999 fail; answerTimeout has no such
    // exception, so 0 is refused there.
    if (inactivityTimeout != 0 && inactivityTimeout < kMinTimer) return false;
    if (keepAliveInterval != 0 && keepAliveInterval < kMinTimer) return false;
    if (maxData == 0 || maxData > kMaxData) return false;
    return packetWindow >= 1 && packetWindow <= kMaxPacketWindow;
}
