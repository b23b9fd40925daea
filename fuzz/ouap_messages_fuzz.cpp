// The OUAP message decoder: one received link message read as each of the
// seven message layouts (both forms of the confirmations), as the login
// client and the login service read them. Input: the message bytes. A message
// that decodes has the type of its layout, its fields are the bytes of that
// layout, and it encodes back to the bytes it was read from (what follows is
// ignored); cut by one byte it no longer decodes.
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzCheck.h"
#include "net/client/OUAPAccessConfC.h"
#include "net/client/OUAPAccessReqC.h"
#include "net/client/OUAPAuthConfC.h"
#include "net/client/OUAPAuthRejectC.h"
#include "net/client/OUAPAuthReqC.h"

namespace {

uint32_t BigEndian(const uint8_t* p) { return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

// An 8-bit-length text at p as the message reads it: up to the first NUL.
size_t TextLength(const uint8_t* p) {
    const void* nul = std::memchr(p + 1, 0, p[0]);
    return nul != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - (p + 1)) : p[0];
}

// Decodes; when it does, checks the round trip and returns the length read.
size_t Read(OUAPMessageC& message, const uint8_t* data, size_t size) {
    const uint8_t type = message.MessageType();
    const bool decoded = message.DecodeMessage(data, static_cast<uint32_t>(size));
    const unsigned char* encoding = message.Message();
    FUZZ_CHECK(encoding != nullptr && encoding[0] == type);  // a refused type leaves the layout's own
    if (!decoded) return 0;
    FUZZ_CHECK(data[0] == type);
    const size_t length = message.Size();
    FUZZ_CHECK(length > 0 && length <= size && std::memcmp(encoding, data, length) == 0);
    FUZZ_CHECK(!message.DecodeMessage(data, static_cast<uint32_t>(length - 1)));
    FUZZ_CHECK(message.DecodeMessage(data, static_cast<uint32_t>(length)));
    return length;
}

void CheckAccessReq(const uint8_t* data, size_t size) {
    OUAPAccessReqC message;
    if (Read(message, data, size) == 0) return;
    const uint8_t* user = data + 1;
    const uint8_t* first = user + 1 + user[0];
    const uint8_t* second = first + 1 + first[0];
    FUZZ_CHECK(static_cast<size_t>(message.User().Length()) == TextLength(user));
    FUZZ_CHECK(static_cast<size_t>(message.FirstText().Length()) == TextLength(first));
    FUZZ_CHECK(static_cast<size_t>(message.SecondText().Length()) == TextLength(second));
    FUZZ_CHECK(message.Word() == BigEndian(second + 1 + second[0]));
}

void CheckAccessConf(const uint8_t* data, size_t size, bool extended) {
    OUAPAccessConfC message(extended);
    const size_t length = Read(message, data, size);
    if (length == 0) return;
    const size_t result = extended ? 4 : 1;
    FUZZ_CHECK(length == 1 + result + 2 + 8);
    FUZZ_CHECK(message.Result() == (extended ? BigEndian(data + 1) : data[1]));
    FUZZ_CHECK(message.Method() == data[1 + result] && message.Variant() == data[2 + result]);
    FUZZ_CHECK(message.Challenge1() == BigEndian(data + 3 + result));
    FUZZ_CHECK(message.Challenge2() == BigEndian(data + 7 + result));
}

void CheckAuthReq(const uint8_t* data, size_t size) {
    OUAPAuthReqC message;
    const size_t length = Read(message, data, size);
    if (length == 0) return;
    FUZZ_CHECK(message.Challenge1() == BigEndian(data + 1) && message.Challenge2() == BigEndian(data + 5));
    FUZZ_CHECK(length == 10u + data[9]);
    FUZZ_CHECK(message.Response() == BinaryBufferC(data + 10, data[9]));
}

void CheckAuthConf(const uint8_t* data, size_t size, bool extended) {
    OUAPAuthConfC message(extended);
    const size_t length = Read(message, data, size);
    if (length == 0) return;
    const size_t text = extended ? 13 : 10;
    FUZZ_CHECK(message.Word1() == BigEndian(data + 1) && message.Word2() == BigEndian(data + 5));
    FUZZ_CHECK(message.Result() == (extended ? BigEndian(data + 9) : data[9]));
    FUZZ_CHECK(length == text + 1 + data[text]);
    FUZZ_CHECK(message.Data() == BinaryBufferC(data + text + 1, data[text]));
}

void CheckAuthReject(const uint8_t* data, size_t size, bool extended) {
    OUAPAuthRejectC message(extended);
    const size_t length = Read(message, data, size);
    if (length == 0) return;
    const size_t text = extended ? 13 : 10;
    FUZZ_CHECK(message.Challenge1() == BigEndian(data + 1) && message.Challenge2() == BigEndian(data + 5));
    FUZZ_CHECK(message.Reason() == (extended ? BigEndian(data + 9) : data[9]));
    FUZZ_CHECK(length == text + 1 + data[text]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > OUAPMessageC::kMaxMessage) return 0;  // one link message carries one OUAP message
    uint8_t type = 0;
    FUZZ_CHECK(OUAPMessageC::PeekType(data, static_cast<uint32_t>(size), &type) == (size > 0));
    CheckAccessReq(data, size);
    CheckAccessConf(data, size, false);
    CheckAccessConf(data, size, true);
    CheckAuthReq(data, size);
    CheckAuthConf(data, size, false);
    CheckAuthConf(data, size, true);
    CheckAuthReject(data, size, false);
    CheckAuthReject(data, size, true);
    return 0;
}
