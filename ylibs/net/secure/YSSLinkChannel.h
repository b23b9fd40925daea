#pragma once

#include <cstdint>

class ChannelBaseClass;
class YSSParametersC;

// The secure channel as the OEP link's lower channel. The three functions
// have the shapes of the link's secure-channel operations, so the owner of
// the stack installs them as they are.

// The link's options: enciphered raw stream after the handshake, 512-bit
// keys, high security, no flush on connect, and the frame key made from the
// ORDOPARAM_YSS_FRAME_KEY setting. False when that setting is malformed.
bool YSSLinkParameters(YSSParametersC* parameters);
// A new secure channel with the link's options and a fresh 512-bit key pair
// (exponent 3); null when a setting is malformed or the key cannot be made.
ChannelBaseClass* YSSLinkCreate(uintptr_t key);
// The oldest result the channel announced with CH_CUSTOM.
bool YSSLinkTakeResult(ChannelBaseClass* channel, uint32_t* result);
// The channel's last YSSE_ code.
uint32_t YSSLinkLastError(ChannelBaseClass* channel);
