#pragma once

#include <cstdint>

#include "foundation/CriticalSectionClass.h"

// Ring buffer of bytes (the receive store of a stream-mode channel).
class Cbuffer {
public:
    explicit Cbuffer(int32_t size);
    ~Cbuffer();
    Cbuffer(const Cbuffer&) = delete;
    Cbuffer& operator=(const Cbuffer&) = delete;

    // Puts as many bytes as fit; the number put (0 when full or length <= 0).
    int32_t Put(const uint8_t* data, int32_t length);
    // Takes up to length bytes, oldest first; the number taken.
    int32_t Get(uint8_t* out, int32_t length);
    int32_t Count();
    int32_t Capacity() const { return capacity_; }

private:
    int32_t count_ = 0;
    int32_t readPos_ = 0;
    int32_t capacity_;
    uint8_t* data_;
    CriticalSectionClass lock_;
    int32_t totalIn_ = 0;
    int32_t totalOut_ = 0;
};
