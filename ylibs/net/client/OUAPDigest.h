#pragma once

#include <cstdint>

constexpr uint32_t OUAP_DIGEST_BYTES = 16;

// The challenge digest of a login: MD5(user || K || challenge1 || challenge2),
// the words in network order. K is the MD5 of the key bytes when hashKey is
// set, else the first 16 key bytes. Writes 16 bytes to out and returns true;
// false, writing nothing, when *outCapacity is below 16, variant is not 0,
// an unhashed key is shorter than 16 bytes, or memory runs out.
bool OUAPComputeDigest(const char* user, bool hashKey, const uint8_t* key, uint32_t keyLength, uint32_t variant,
                       uint32_t challenge1, uint32_t challenge2, uint8_t* out, const uint32_t* outCapacity);
