#pragma once

#include <cstdint>

#include "foundation/YMsgClass.h"

// One result column of a query: its binding kind (1 integer, 2 byte buffer)
// as a u16 and its buffer size as a u32, both in network order.
class OapColumnDefC : public YMsgClass {
public:
    static constexpr unsigned kSize = 6;

    OapColumnDefC() = default;
    OapColumnDefC(uint16_t type, uint32_t size) : type_(type), size_(size) {}

    uint16_t GetType() const { return type_; }
    uint32_t GetSize() const { return size_; }

    bool Decode(const void* buf, int len) override;
    uint64_t WideSize() const override { return kSize; }
    int Type() const override { return 3; }

protected:
    bool Encode(unsigned char* out) const override;

private:
    uint16_t type_ = 0;
    uint32_t size_ = 0;
};
