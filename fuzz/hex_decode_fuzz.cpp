// HexDecode into an output of any size. Input: the output size byte, then
// the hex text. Bytes decoded from hex encode back to the same digits.
#include <cctype>
#include <cstdint>
#include <memory>
#include <string>

#include "FuzzCheck.h"
#include "foundation/HexCoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int outSize = data[0];
    const char* in = reinterpret_cast<const char*>(data + 1);
    const int inLen = static_cast<int>(size - 1);
    // Exactly outSize bytes, so that a write past them is caught.
    std::unique_ptr<unsigned char[]> out(new unsigned char[outSize > 0 ? outSize : 1]);
    if (!HexDecode(out.get(), outSize, in, inLen)) return 0;

    const int bytes = inLen / 2;  // a trailing odd digit is dropped
    FUZZ_CHECK(bytes < outSize && out[bytes] == 0);
    std::string encoded(2 * static_cast<size_t>(bytes) + 1, '\0');
    HexEncode(encoded.data(), out.get(), bytes);
    for (int i = 0; i < 2 * bytes; ++i) {
        FUZZ_CHECK(encoded[i] == tolower(static_cast<unsigned char>(in[i])));
    }
    return 0;
}
