#pragma once

#include <cstdint>
#include <functional>

class ChannelBaseClass;
class OEPOptionsC;

// The secure channel below a link, as the link sees it. The link never names
// the secure channel's class: whoever builds the stack hands these operations
// to the link it builds, so that each link has its own.
struct OEPSecureChannelOpsC {
    // A new secure channel whose event has this key, its parameter block and
    // RSA key already set; null when it cannot be made.
    std::function<ChannelBaseClass*(uintptr_t key)> create;
    // Takes the oldest result the channel announced with CH_CUSTOM; false when none.
    std::function<bool(ChannelBaseClass* channel, uint32_t* result)> takeResult;
    // The channel's last error (a YSSE_ code).
    std::function<uint32_t(ChannelBaseClass* channel)> lastError;
};

// The lower channel of a new link: the secure channel when the options ask
// for it (null when no secure channel can be made), else a plain channel in
// the options' lower channel mode (an OEPPlainLowerChannelC).
ChannelBaseClass* CreateOEPLowerChannel(const OEPOptionsC& options, const OEPSecureChannelOpsC& secure,
                                        uintptr_t key);
bool OEPSecureTakeResult(const OEPSecureChannelOpsC& secure, ChannelBaseClass* channel, uint32_t* result);
uint32_t OEPSecureLastError(const OEPSecureChannelOpsC& secure, ChannelBaseClass* channel);
