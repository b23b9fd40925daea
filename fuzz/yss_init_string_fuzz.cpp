// The YSS initialisation string, as the key exchange decodes it from the
// decrypted bytes and checks it, and the stream key message of the
// high-security mode. Input: the bytes, read as both. A decoded string takes
// its 24 bytes and encodes back to them, and the check accepts it exactly when
// its digest is the MD5 of frame key, random value and creation time; a key
// message takes 32 bytes whose halves are the two RC4 keys.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzCheck.h"
#include "foundation/BinaryBufferC.h"
#include "foundation/MD5.h"
#include "net/secure/YSSInitStringClass.h"
#include "net/secure/YSSStreamKeyMessageC.h"
#include "net/secure/YSSStreamKeys.h"

namespace {

// MD5("abc"), the frame key of the unit tests.
constexpr uint8_t kKey[YSSInitStringClass::kMagicSize] = {0x90, 0x01, 0x50, 0x98, 0x3c, 0xd2, 0x4f, 0xb0,
                                                          0xd6, 0x96, 0x3f, 0x7d, 0x28, 0xe1, 0x7f, 0x72};

uint32_t LittleEndian(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint32_t BigEndian(const uint8_t* p) { return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

bool Encodes(const YMsgClass& field, const uint8_t* data, size_t length) {
    const unsigned char* message = field.Message();
    return message != nullptr && field.Size() == length && std::memcmp(message, data, length) == 0;
}

bool DigestMatches(const uint8_t* data) {
    uint8_t input[YSSInitStringClass::kMagicSize + 8];
    std::memcpy(input, kKey, sizeof kKey);
    std::memcpy(input + sizeof kKey, data, 8);
    MD5Context context;
    uint8_t digest[MD5_DIGEST_BYTES] = {};
    FUZZ_CHECK(MD5Init(&context) && MD5Update(&context, input, sizeof input) && MD5Final(digest, &context));
    return std::memcmp(digest, data + 8, sizeof digest) == 0;
}

void CheckInitString(const uint8_t* data, size_t size) {
    YSSInitStringClass received(kKey);
    const int status = received.DecodeFrom(BinaryBufferC(data, static_cast<unsigned>(size)));
    FUZZ_CHECK((status == 0) == (size >= YSSInitStringClass::kEncodedSize));
    if (status != 0) {
        FUZZ_CHECK(status > 0);
        return;
    }
    FUZZ_CHECK(Encodes(received, data, YSSInitStringClass::kEncodedSize));
    FUZZ_CHECK(received.RandomValue() == LittleEndian(data));
    FUZZ_CHECK(received.CreationTime() == LittleEndian(data + 4));
    // The check of the key exchange, without the age test. A creation time of
    // 0 makes the constructor take the current time, so such a string never
    // matches; no sender makes one.
    const YSSInitStringClass expected(received.RandomValue(), kKey, received.CreationTime());
    const bool accepted = YSSInitStringClass::Compare(expected, received, 0);
    if (received.CreationTime() != 0) FUZZ_CHECK(accepted == DigestMatches(data));
}

void CheckKeyMessage(const uint8_t* data, size_t size) {
    YSSStreamKeyMessageC message(0, 0, nullptr);
    const int status = message.DecodeFrom(BinaryBufferC(data, static_cast<unsigned>(size)));
    FUZZ_CHECK((status == 0) == (size >= YSSStreamKeyMessageC::kEncodedSize));
    if (status != 0) return;
    FUZZ_CHECK(Encodes(message, data, YSSStreamKeyMessageC::kEncodedSize));
    BinaryBufferC first;
    BinaryBufferC second;
    BinaryBufferC whole;
    FUZZ_CHECK(message.FirstHalf(first) && message.SecondHalf(second) && message.Whole(whole));
    FUZZ_CHECK(first == BinaryBufferC(data, 16) && second == BinaryBufferC(data + 16, 16));
    FUZZ_CHECK(whole == BinaryBufferC(data, 32));
    // The message that a and b make with the key bytes is this one exactly when
    // its sum and exclusive-or fields are theirs.
    const uint32_t a = __builtin_bswap32(LittleEndian(data));
    const uint32_t b = __builtin_bswap32(LittleEndian(data + 4));
    const bool consistent = BigEndian(data + 24) == a + b && LittleEndian(data + 28) == (a ^ b);
    const auto made = CreateStreamKeyMessage(LittleEndian(data), LittleEndian(data + 4), data + 8);
    FUZZ_CHECK(made != nullptr);
    FUZZ_CHECK(Encodes(*made, data, YSSStreamKeyMessageC::kEncodedSize) == consistent);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CheckInitString(data, size);
    CheckKeyMessage(data, size);
    return 0;
}
