#pragma once

// Bytes for the network tests: golden bytes written as hex, a message's
// encoding, and deterministic test data.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/YMsgClass.h"

namespace nettest {

using Bytes = std::vector<uint8_t>;

// "0a1b..." to bytes; a trailing odd digit is dropped.
inline Bytes Hex(const std::string& hex) {
    Bytes out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// The bytes a frame or message puts on the wire; empty when it has none.
inline Bytes Encoded(const YMsgClass& message) {
    const unsigned char* p = message.Message();
    return p ? Bytes(p, p + message.Size()) : Bytes();
}

// Pseudo-random bytes, the same for the same size and seed.
template <typename Buffer = Bytes>
Buffer Pattern(size_t size, unsigned seed = 1) {
    Buffer data(size, 0);
    uint32_t x = seed * 2654435761u + 1;
    for (auto& b : data) {
        x = x * 1103515245u + 12345u;
        b = static_cast<typename Buffer::value_type>(x >> 16);
    }
    return data;
}

}  // namespace nettest
