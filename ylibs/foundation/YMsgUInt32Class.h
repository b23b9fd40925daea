/*
 * Declares an integer field with a fixed size of four bytes, whatever its value.
 */
#pragma once

#include <cstdint>

#include "foundation/YMsgClass.h"

// Wire code 11: a 32-bit integer in network order.
class YMsgUInt32Class : public YMsgClass {
public:
    YMsgUInt32Class() = default;

    void Set(uint32_t value) { value_ = value; }
    uint32_t Get() const { return value_; }

    bool Decode(const void* buf, int len) override;
    uint64_t WideSize() const override { return 4; }
    int Type() const override { return 11; }

protected:
    // Lets a subclass choose another byte order, which then needs a wire code of its own from
    // Type().
    explicit YMsgUInt32Class(int byteOrder) : YMsgClass(byteOrder) {}
    bool Encode(unsigned char* out) const override;

private:
    uint32_t value_ = 0;
};
