#pragma once

#include <cstdint>
#include <memory>

#include "net/secure/YSSStreamKeyMessageC.h"

// A fresh stream random value; the seed is the peer's connect random value.
uint32_t CreateStreamRandValue(uint32_t seed);
// The 4-byte RC4 key of the plain mode: a + b + CRC-32 of the 16 key bytes.
// Symmetric in a and b. Its bytes, most significant first, key RC4.
uint32_t CreateStreamKey(uint32_t a, uint32_t b, const uint8_t* key16);
// The key message of the high-security mode; null without memory.
std::unique_ptr<YSSStreamKeyMessageC> CreateStreamKeyMessage(uint32_t a, uint32_t b, const uint8_t* key16);
// The four bytes of a 32-bit value, most significant first.
void StreamKeyBytes(uint32_t key, uint8_t out[4]);
