#pragma once

#include <cstdint>

class ChannelBaseClass;
class OEPOptionsC;

// The secure channel below a link, as the link sees it. The link never names
// the secure channel's class: whoever builds the stack installs these
// operations once, before the first link with the `secure` option is built.
struct OEPSecureChannelOpsC {
    // A new secure channel whose event has this key, its parameter block and
    // RSA key already set; null when it cannot be made.
    ChannelBaseClass* (*create)(uintptr_t key) = nullptr;
    // Takes the oldest result the channel announced with CH_CUSTOM; false when none.
    bool (*takeResult)(ChannelBaseClass* channel, uint32_t* result) = nullptr;
    // The channel's last error (a YSSE_ code).
    uint32_t (*lastError)(ChannelBaseClass* channel) = nullptr;
};

void SetOEPSecureChannelOps(const OEPSecureChannelOpsC& ops);

// The lower channel of a new link: the secure channel when the options ask
// for it (null when no secure channel can be made), else a plain channel in
// the options' lower channel mode.
ChannelBaseClass* CreateOEPLowerChannel(const OEPOptionsC& options, uintptr_t key);
bool OEPSecureTakeResult(ChannelBaseClass* channel, uint32_t* result);
uint32_t OEPSecureLastError(ChannelBaseClass* channel);
