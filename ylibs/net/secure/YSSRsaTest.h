#pragma once

#include <cstdint>

#include "foundation/StringC.h"
#include "net/secure/RSACipherC.h"

// The RSA test proves that a peer holds the private key of the public key it
// sent: it encrypts the other's connect random value, written as 8 hex digits.

// Longest test text taken from a frame, in characters.
constexpr int YSS_RSA_TEST_TEXT_MAX = 8192;

// Hex text of the block that the cipher (private-key encryption) makes of value.
bool MakeRsaTestText(RSACipherC& cipher, uint32_t value, StringC* text);
// True when text is hex of whole blocks that the cipher (public-key
// decryption) turns into exactly the 8 hex digits of value.
bool CheckRsaTestText(RSACipherC& cipher, const StringC& text, uint32_t value);
