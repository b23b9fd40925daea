/*
 * Packs a channel's option flags into one byte and back, derives the checksum key from given
 * bytes, and decides whether two ends can work together. A received byte fills a block through
 * SetParametersWord, and IsCompatible can then weigh that block against the local one. Only the
 * seven flags travel in the byte; sizes and time-outs are left alone.
 */
#include "net/secure/YSSParametersC.h"

#include <cstring>

#include "foundation/MD5.h"
#include "foundation/Trace.h"

namespace {

enum : uint8_t {
    WORD_NO_ENCRYPTION = 0x01,
    WORD_NO_ALLOWS = 0x02,
    WORD_NO_REQUIRES = 0x04,
    WORD_NO_CROSS_A = 0x08,
    WORD_NO_CROSS_B = 0x10,
    WORD_MODE = 0x20,
    WORD_HIGH_SECURITY = 0x40,
};

// Rows of (local allows, local requires, remote allows, remote requires, result):
// a side that requires the option needs a peer that allows it.
struct CompatibilityRowC {
    uint32_t localAllows, localRequires, remoteAllows, remoteRequires, ok;
};

constexpr CompatibilityRowC kCompatibility[16] = {
    {0, 0, 0, 0, 1}, {0, 0, 0, 1, 0}, {0, 0, 1, 0, 1}, {0, 0, 1, 1, 0},
    {0, 1, 0, 0, 0}, {0, 1, 0, 1, 0}, {0, 1, 1, 0, 1}, {0, 1, 1, 1, 0},
    {1, 0, 0, 0, 1}, {1, 0, 0, 1, 1}, {1, 0, 1, 0, 1}, {1, 0, 1, 1, 1},
    {1, 1, 0, 0, 0}, {1, 1, 0, 1, 0}, {1, 1, 1, 0, 1}, {1, 1, 1, 1, 1},
};

// Bits 0 to 4 are inverted, so a zero byte turns those five flags on, while the mode and
// high-security bits count when set. Bit 0x80 is ignored on reading and not set on writing.
uint32_t FlagFromClearBit(uint8_t word, uint8_t bit) { return (word & bit) ? 0 : 1; }

}  // namespace

void YSSParametersC::SetParametersWord(uint8_t word) {
    EncryptData = FlagFromClearBit(word, WORD_NO_ENCRYPTION);
    AllowsOption = FlagFromClearBit(word, WORD_NO_ALLOWS);
    RequiresOption = FlagFromClearBit(word, WORD_NO_REQUIRES);
    CrossFlagA = FlagFromClearBit(word, WORD_NO_CROSS_A);
    CrossFlagB = FlagFromClearBit(word, WORD_NO_CROSS_B);
    ModeByte = (word & WORD_MODE) ? 1 : 0;
    HighSecurity = (word & WORD_HIGH_SECURITY) ? 1 : 0;
    if (HighSecurity) DebugPrintLevelMask(1, TRACE_MASK_YSS, "SetParametersWord Enable hi sec\n");
}

// A block with its default values gives 0x46: AllowsOption and RequiresOption are 0 and add 0x02
// and 0x04, and HighSecurity is 1 and adds 0x40.
uint8_t YSSParametersC::GetParametersWord() const {
    uint8_t word = 0;
    if (EncryptData == 0) word |= WORD_NO_ENCRYPTION;
    if (AllowsOption == 0) word |= WORD_NO_ALLOWS;
    if (RequiresOption == 0) word |= WORD_NO_REQUIRES;
    if (CrossFlagA == 0) word |= WORD_NO_CROSS_A;
    if (CrossFlagB == 0) word |= WORD_NO_CROSS_B;
    if (ModeByte == 1) word |= WORD_MODE;
    if (HighSecurity == 1) {
        word |= WORD_HIGH_SECURITY;
        DebugPrintLevelMask(1, TRACE_MASK_YSS, "GetParametersWord Enable hi sec\n");
    }
    return word;
}

bool YSSParametersC::SetKeyFromData(const uint8_t* data, uint32_t length) {
    if (data == nullptr || length == 0) return false;
    MD5Context context;
    uint8_t digest[MD5_DIGEST_BYTES];
    if (!MD5Init(&context) || !MD5Update(&context, data, length) || !MD5Final(digest, &context)) return false;
    // Key is written only after all three digest steps succeed, so a failure midway leaves the old
    // key whole.
    std::memcpy(Key, digest, sizeof Key);
    return true;
}

uint32_t YSSParametersC::IsCompatible(const YSSParametersC& local, const YSSParametersC& remote) {
    if (local.EncryptData != remote.EncryptData) return 0;
    if (local.ModeByte != remote.ModeByte) return 0;
    if (local.CrossFlagA != 1 && local.CrossFlagB != 1) return 0;
    if (remote.CrossFlagA != 1 && remote.CrossFlagB != 1) return 0;
    // The flags are compared crosswise: a local pair A=1, B=0 fits only a remote pair A=0, B=1.
    // The two tests above have already refused a side with neither flag at 1.
    if (local.CrossFlagA != remote.CrossFlagB || remote.CrossFlagA != local.CrossFlagB) return 0;
    // The rows cover the 16 combinations of 0 and 1. Local allows 0, requires 1 against remote
    // allows 1, requires 0 gives 1; if the remote also requires, the result is 0, because the
    // local side does not allow. A flag with another value matches no row and ends in the 0 below.
    for (const CompatibilityRowC& row : kCompatibility) {
        if (row.localAllows == local.AllowsOption && row.localRequires == local.RequiresOption &&
            row.remoteAllows == remote.AllowsOption && row.remoteRequires == remote.RequiresOption)
            return row.ok;
    }
    return 0;
}
