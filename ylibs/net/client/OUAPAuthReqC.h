#pragma once

#include <cstdint>

#include "net/client/OUAPMessageC.h"

// OUAP_AUTH_REQ: the client's answer to a granted access.
// Layout: type, challenge 1 (u32), challenge 2 (u32), response (text8: the
// clear password or the 16-byte digest).
class OUAPAuthReqC : public OUAPMessageC {
public:
    OUAPAuthReqC();

    uint32_t Challenge1() const { return challenge1_.Get(); }
    uint32_t Challenge2() const { return challenge2_.Get(); }
    void SetChallenges(uint32_t challenge1, uint32_t challenge2);
    // False when longer than 255 bytes; the message then does not encode.
    bool SetResponse(const void* data, uint32_t length);
    BinaryBufferC Response() const { return Bytes(response_); }

private:
    YMsgUInt32Class challenge1_;
    YMsgUInt32Class challenge2_;
    YMsgShortOctetStringClass response_;
};
