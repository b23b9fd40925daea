#pragma once

#include <cstdint>

#include "foundation/YMsgClass.h"

// Wire code 13: a 16-bit integer in the byte order given (0: network order).
class YMsgUInt16Class : public YMsgClass {
public:
    explicit YMsgUInt16Class(int byteOrder = 0) : YMsgClass(byteOrder) {}

    void Set(uint16_t value) { value_ = value; }
    uint16_t Get() const { return value_; }

    bool Decode(const void* buf, int len) override;
    uint64_t WideSize() const override { return 2; }
    int Type() const override { return 13; }

protected:
    bool Encode(unsigned char* out) const override;

private:
    uint16_t value_ = 0;
};
