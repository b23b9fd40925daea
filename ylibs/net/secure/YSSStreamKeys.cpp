/*
 * Makes the random values and the keys for the stream ciphers. CreateStreamKey gives the short key
 * as a number, which StreamKeyBytes turns into bytes; CreateStreamKeyMessage builds the longer
 * message instead.
 */
#include "net/secure/YSSStreamKeys.h"

#include <openssl/rand.h>

#include <cstdlib>
#include <ctime>
#include <new>

#include "foundation/Trace.h"
#include "net/secure/YSSCrc32C.h"

uint32_t CreateStreamRandValue(uint32_t seed) {
    YSSCrc32C crc(static_cast<uint32_t>(std::rand()));
    uint8_t random[4] = {};
    RAND_bytes(random, sizeof random);
    const uint32_t r = random[0] | random[1] << 8 | random[2] << 16 | static_cast<uint32_t>(random[3]) << 24;
    const uint32_t v = r + static_cast<uint32_t>(std::time(nullptr)) + seed;
    // The mixed value enters the checksum least significant byte first.
    for (int i = 0; i < 4; ++i) crc.Update(static_cast<uint8_t>(v >> (8 * i)));
    return crc.Value();
}

uint32_t CreateStreamKey(uint32_t a, uint32_t b, const uint8_t* key16) {
    YSSCrc32C crc;
    crc.Reset();
    // A null key skips the loop, so the checksum covers no bytes.
    for (int i = 0; key16 != nullptr && i < 16; ++i) crc.Update(key16[i]);
    // The key itself stays out of the trace.
    DebugPrintLevelMask(4, TRACE_MASK_YSS, "CreateStreamKey\n");
    // Unsigned addition wraps, and its order does not matter, so both ends get the same key even
    // with a and b swapped.
    return a + b + crc.Value();
}

std::unique_ptr<YSSStreamKeyMessageC> CreateStreamKeyMessage(uint32_t a, uint32_t b, const uint8_t* key16) {
    return std::unique_ptr<YSSStreamKeyMessageC>(new (std::nothrow) YSSStreamKeyMessageC(a, b, key16));
}

void StreamKeyBytes(uint32_t key, uint8_t out[4]) {
    // 0x01020304 becomes 1, 2, 3, 4 on any host byte order.
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(key >> (24 - 8 * i));
}
