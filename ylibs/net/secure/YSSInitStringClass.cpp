/*
 * Builds a time-stamped random value sealed with a digest, and judges one that was received. The
 * constructor sets the value and the time, hashes them together with the magic and then registers
 * the three fields. A receiver builds a second string from the received value and time with its
 * own magic, and Compare shows whether the two agree.
 */
#include "net/secure/YSSInitStringClass.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "foundation/MD5.h"
#include "foundation/Trace.h"

namespace {

uint32_t Now() { return static_cast<uint32_t>(std::time(nullptr)); }

void PutLE32(uint8_t* p, uint32_t value) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

YSSInitStringClass::YSSInitStringClass(uint32_t randomValue, const uint8_t* magic, uint32_t creationTime) {
    randomValue_.Set(randomValue);
    creationTime_.Set(creationTime != 0 ? creationTime : Now());
    // Must follow both Set calls, because the digest covers the stored values.
    ComputeMD5(magic);
    AddField(&randomValue_);
    AddField(&creationTime_);
    AddField(&md5_);
}

YSSInitStringClass::YSSInitStringClass(const uint8_t* magic) : YSSInitStringClass(0, magic, 0) {}

void YSSInitStringClass::ComputeMD5(const uint8_t* magic) {
    uint8_t input[kMagicSize + 8] = {};
    if (magic != nullptr) std::memcpy(input, magic, kMagicSize);
    PutLE32(input + kMagicSize, randomValue_.Get());
    PutLE32(input + kMagicSize + 4, creationTime_.Get());
    MD5Context context;
    uint8_t digest[MD5_DIGEST_BYTES] = {};
    bool ok = MD5Init(&context) && MD5Update(&context, input, sizeof input) && MD5Final(digest, &context);
    // A failed hash leaves the digest field empty.
    md5_.SetData(digest, ok ? sizeof digest : 0);
    // The magic (frame key), the random value (session key source) and the digest stay out of the trace.
    DebugPrintLevelMask(3, TRACE_MASK_YSS, "\nYSSInitStringClass::ComputeMD5 computing md5 on:\n");
    DebugHexDump(input + kMagicSize + 4, 4, "CreationTime:", 16, 3, TRACE_MASK_YSS);
}

bool YSSInitStringClass::Compare(const YSSInitStringClass& a, const YSSInitStringClass& b, uint32_t toleranceSeconds) {
    const unsigned size = a.Size();
    const unsigned char* left = a.Message();
    const unsigned char* right = b.Message();
    if (size == 0 || left == nullptr || right == nullptr || b.Size() < size || std::memcmp(left, right, size) != 0)
        return false;
    if (toleranceSeconds == 0) return true;
    // The 64-bit difference keeps a time ahead of the clock small: now 100 and created 103 give 3,
    // where unsigned 32-bit arithmetic would wrap.
    const long long difference = std::llabs(static_cast<long long>(Now()) - static_cast<long long>(b.CreationTime()));
    if (difference <= toleranceSeconds) return true;
    DebugPrintLevelMask(1, TRACE_MASK_YSS, "time differ: %d s\n", static_cast<int>(difference));
    return false;
}
