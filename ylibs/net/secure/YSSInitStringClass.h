#pragma once

#include <cstdint>

#include "foundation/YMsgBufferClass.h"
#include "foundation/YMsgStructClass.h"
#include "foundation/YMsgUInt32LEClass.h"

// The stream random value of one peer with its creation time and an MD5 over
// the frame key (the magic), the value and the time: 24 bytes, little-endian.
class YSSInitStringClass : public YMsgStructClass {
public:
    static constexpr int kMagicSize = 16;
    static constexpr int kEncodedSize = 24;

    // creationTime 0: now.
    YSSInitStringClass(uint32_t randomValue, const uint8_t* magic, uint32_t creationTime);
    // Random value 0, created now: the object a received string is decoded into.
    explicit YSSInitStringClass(const uint8_t* magic);

    void ComputeMD5(const uint8_t* magic);
    // a and b encode alike; with a tolerance, b is at most that many seconds off now.
    static bool Compare(const YSSInitStringClass& a, const YSSInitStringClass& b, uint32_t toleranceSeconds);
    static int EncodedSize() { return kEncodedSize; }

    uint32_t RandomValue() const { return randomValue_.Get(); }
    uint32_t CreationTime() const { return creationTime_.Get(); }

private:
    YMsgUInt32LEClass randomValue_;
    YMsgUInt32LEClass creationTime_;
    YMsgBufferClass md5_{16};
};
