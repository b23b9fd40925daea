/*
 * Builds the secure channel that carries the link and reads its outcomes back. Creation overlays
 * the link's fixed options on the channel's own parameters, stores them, then installs a new key
 * pair. The readers cast the base pointer unchecked, so it must point to a YSSChannelClass.
 */
#include "net/secure/YSSLinkChannel.h"

#include <new>

#include "foundation/Trace.h"
#include "net/secure/RSAKeyC.h"
#include "net/secure/YSSChannelClass.h"
#include "net/secure/YSSParametersC.h"
#include "net/secure/YSSSettings.h"

namespace {

constexpr uint32_t kLinkKeyBits = 512;
constexpr unsigned long kLinkKeyExponent = 3;

}  // namespace

bool YSSLinkParameters(YSSParametersC* parameters) {
    uint8_t secret[YSS_FRAME_KEY_VALUE_SIZE];
    StringC error;
    if (parameters == nullptr) return false;
    // Fetched before any field is written, so a malformed setting leaves the caller's parameters
    // untouched.
    if (!YSSFrameKeyValue(secret, &error)) {
        DebugPrintLevelMask(0, TRACE_MASK_YSS, "YSS: %s\n", error.CStr());
        return false;
    }
    parameters->EncryptData = 1;
    parameters->ModeByte = 1;
    parameters->RSAKeyBits = kLinkKeyBits;
    parameters->FlushOnConnect = 0;
    parameters->HighSecurity = 1;
    return parameters->SetKeyFromData(secret, sizeof secret);
}

ChannelBaseClass* YSSLinkCreate(uintptr_t key) {
    auto* channel = new (std::nothrow) YSSChannelClass(key);
    if (channel == nullptr) return nullptr;
    YSSParametersC parameters;
    RSAKeyC own;
    // Order matters: fields the link does not set keep the channel's values, and Generate needs
    // the RSAKeyBits set just before.
    if (!channel->GetParameters(&parameters) || !YSSLinkParameters(&parameters) || !channel->SetParameters(&parameters) ||
        !own.Generate(static_cast<int>(parameters.RSAKeyBits), kLinkKeyExponent) || !channel->SetRSAKey(&own)) {
        delete channel;
        return nullptr;
    }
    return channel;
}

bool YSSLinkTakeResult(ChannelBaseClass* channel, uint32_t* result) {
    return channel != nullptr && static_cast<YSSChannelClass*>(channel)->GetResult(result);
}

uint32_t YSSLinkLastError(ChannelBaseClass* channel) {
    // A null channel also reads as 0.
    return channel != nullptr ? static_cast<YSSChannelClass*>(channel)->GetLastError() : 0;
}
