/*
 * Declares an integer field with a fixed size of one byte, for which the base's byte order plays
 * no part.
 */
#pragma once

#include <cstdint>

#include "foundation/YMsgClass.h"

// Wire code 14: one byte.
class YMsgUInt8Class : public YMsgClass {
public:
    YMsgUInt8Class() = default;

    void Set(uint8_t value) { value_ = value; }
    uint8_t Get() const { return value_; }

    bool Decode(const void* buf, int len) override;
    uint64_t WideSize() const override { return 1; }
    int Type() const override { return 14; }

protected:
    bool Encode(unsigned char* out) const override;

private:
    // Encodes as 0 until Set or a successful Decode.
    uint8_t value_ = 0;
};
