#pragma once

#include <cstdint>

#include "foundation/BinaryBufferC.h"
#include "foundation/StringC.h"

// Settings of the secure channel, read from the environment. Both peers must
// share the frame key value and the initial stream key.
constexpr const char* YSS_FRAME_KEY_VARIABLE = "ORDOPARAM_YSS_FRAME_KEY";
constexpr const char* YSS_STREAM_KEY_VARIABLE = "ORDOPARAM_YSS_STREAM_KEY";
constexpr const char* YSS_PEER_KEY_VARIABLE = "ORDOPARAM_YSS_PEER_KEY";

constexpr int YSS_FRAME_KEY_VALUE_SIZE = 3;
constexpr uint8_t YSS_DEFAULT_FRAME_KEY_VALUE[YSS_FRAME_KEY_VALUE_SIZE] = {0x59, 0x53, 0x53};
constexpr uint32_t YSS_DEFAULT_STREAM_KEY = 0x6B4D92A1;

// The 3 bytes whose MD5 keys the frame checksums: the variable as 6 hex
// digits, or the built-in value when it is not set. False, with a message
// naming the variable, when it is set but malformed.
bool YSSFrameKeyValue(uint8_t out[YSS_FRAME_KEY_VALUE_SIZE], StringC* error);
// The initial RC4 key as a 32-bit value: the variable as 1 to 8 hex digits,
// or the built-in value. False, with a message, when malformed.
bool YSSInitialStreamKey(uint32_t* out, StringC* error);
// The trusted peer key from the DER file (PKCS#1 RSAPublicKey) the variable
// names, in its canonical DER form. False, with a message, when the variable
// is not set, or the file cannot be read or holds no RSA public key.
bool YSSTrustedPeerKey(BinaryBufferC* der, StringC* error);
// SHA-256 of the bytes as "ab:cd:..."; empty when it cannot be computed.
StringC YSSKeyFingerprint(const BinaryBufferC& der);
