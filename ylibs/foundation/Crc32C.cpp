#include "foundation/Crc32C.h"

#include <array>

namespace {

// Built by the compiler, so no thread ever sees it half made.
constexpr std::array<uint32_t, 256> MakeTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t value = i;
        for (int bit = 0; bit < 8; ++bit) value = (value & 1u) ? (value >> 1) ^ 0xEDB88320u : value >> 1;
        table[i] = value;
    }
    return table;
}

constexpr std::array<uint32_t, 256> kTable = MakeTable();

}  // namespace

void Crc32C::Update(unsigned char byte) { crc_ = kTable[(crc_ ^ byte) & 0xFFu] ^ (crc_ >> 8); }
