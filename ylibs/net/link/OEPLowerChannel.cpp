/*
 * Makes the channel below a link, plain or secure as the options say, and wraps the secure
 * operations. The wrappers test for an absent channel or operation, because calling an empty
 * std::function throws.
 */
#include "net/link/OEPLowerChannel.h"

#include <new>

#include "net/link/OEPOptionsC.h"
#include "net/link/OEPPlainLowerChannelC.h"

namespace {

constexpr uint32_t kLowerChannelSize = 28672;

}  // namespace

ChannelBaseClass* CreateOEPLowerChannel(const OEPOptionsC& options, const OEPSecureChannelOpsC& secure,
                                        uintptr_t key) {
    // A failed allocation gives null, like a missing create operation, so callers need one test.
    if (!options.secure)
        return new (std::nothrow) OEPPlainLowerChannelC(key, options.lowerChannelMode, kLowerChannelSize);
    return secure.create ? secure.create(key) : nullptr;
}

bool OEPSecureTakeResult(const OEPSecureChannelOpsC& secure, ChannelBaseClass* channel, uint32_t* result) {
    return channel && secure.takeResult && secure.takeResult(channel, result);
}

uint32_t OEPSecureLastError(const OEPSecureChannelOpsC& secure, ChannelBaseClass* channel) {
    return channel && secure.lastError ? secure.lastError(channel) : 0;
}
