#pragma once

#include <cstdint>

// Running CRC-32 over the reflected IEEE 802.3 polynomial. The caller chooses
// the start value and any final step (0xFFFFFFFF both ways for the standard CRC-32).
class Crc32C {
public:
    explicit Crc32C(unsigned initial) : crc_(initial) {}

    void Update(unsigned char byte);
    unsigned Value() const { return crc_; }

private:
    uint32_t crc_;
};
