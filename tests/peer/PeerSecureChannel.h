#pragma once

#include "foundation/BinaryBufferC.h"

// The test server's secure channels: every link of the process runs YSS with
// the one key pair given here, so that a client can trust its public key
// through ORDOPARAM_YSS_PEER_KEY, and accepts whatever key the client presents.
// The link's secure-channel operations are process-wide: a client in the same
// process would get the server's key and its leniency.
// False when the key pair cannot be made.
bool InstallPeerSecureChannel();
// The server's public key (PKCS#1 DER); empty before InstallPeerSecureChannel.
BinaryBufferC PeerPublicKey();
