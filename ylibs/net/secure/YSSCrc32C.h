#pragma once

#include <cstdint>

#include "foundation/Crc32C.h"

// Running CRC-32 of the stream-key derivation: reflected 0xEDB88320, no final XOR.
class YSSCrc32C {
public:
    explicit YSSCrc32C(uint32_t start = 0) : crc_(start) {}

    void Reset() { crc_ = Crc32C(0); }
    void Update(uint8_t byte) { crc_.Update(byte); }
    uint32_t Value() const { return crc_.Value(); }

private:
    Crc32C crc_;
};
