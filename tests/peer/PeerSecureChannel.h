#pragma once

#include <cstdint>

#include "foundation/BinaryBufferC.h"

class YSSChannelClass;

// The test server's secure channels: every link of the server runs YSS with
// the one key pair made here, so that a client can trust its public key
// through ORDOPARAM_YSS_PEER_KEY, and accepts whatever key the client presents.
// False when the key pair cannot be made.
bool PreparePeerKey();
// A link's secure channel with the server's key pair; null when it cannot be made.
YSSChannelClass* CreatePeerSecureChannel(uintptr_t key);
// The server's public key (PKCS#1 DER); empty before PreparePeerKey.
BinaryBufferC PeerPublicKey();
