/*
 * Keeps bytes in a circular store: count_ bytes from readPos_ on, with the write position derived
 * from both. Put and Get copy up to the end of the store, then go on at its start.
 */
#include "net/transport/Cbuffer.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "foundation/Trace.h"

Cbuffer::Cbuffer(int32_t size)
    : capacity_(std::max(size, 0)), data_(new (std::nothrow) uint8_t[std::max(size, 1)]) {
    if (!data_) capacity_ = 0;
}

Cbuffer::~Cbuffer() {
    DebugPrintLevel(2, "Cbuffer in/out: %d/%d\n", totalIn_, totalOut_);
    delete[] data_;
}

int32_t Cbuffer::Put(const uint8_t* data, int32_t length) {
    CriticalSectionGuardC guard(lock_);
    const int32_t n = std::min(length, capacity_ - count_);
    // Returning here also keeps a capacity of 0 from reaching the modulo below.
    if (n <= 0 || !data) return 0;
    const int32_t at = (readPos_ + count_) % capacity_;
    // With capacity 8, readPos_ 6, count_ 1 and n 4, at is 7: one byte goes there and three at the
    // start.
    const int32_t first = std::min(n, capacity_ - at);
    std::memcpy(data_ + at, data, first);
    std::memcpy(data_, data + first, n - first);
    count_ += n;
    totalIn_ += n;
    return n;
}

int32_t Cbuffer::Get(uint8_t* out, int32_t length) {
    CriticalSectionGuardC guard(lock_);
    const int32_t n = std::min(length, count_);
    if (n <= 0 || !out) return 0;
    const int32_t first = std::min(n, capacity_ - readPos_);
    std::memcpy(out, data_ + readPos_, first);
    std::memcpy(out + first, data_, n - first);
    readPos_ = (readPos_ + n) % capacity_;
    count_ -= n;
    totalOut_ += n;
    return n;
}

int32_t Cbuffer::Count() {
    CriticalSectionGuardC guard(lock_);
    return count_;
}
