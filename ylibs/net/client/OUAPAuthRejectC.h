#pragma once

#include <cstdint>

#include "net/client/OUAPMessageC.h"

// Reasons of the short reject, and the client's error codes that the extended one carries.
enum : uint32_t {
    OUAP_REJECT_UNKNOWN_METHOD = 1,
    OUAP_REJECT_CLEAR_FOR_KEY = 3,
    OUAP_REJECT_NO_DIGEST = 4,
};

// OUAP_AUTH_REJECT: the client declines to answer a granted access.
// Layout: type, challenge 1 (u32), challenge 2 (u32), reason (u8) or, in the
// extended form, error (u32), data (text8, empty).
class OUAPAuthRejectC : public OUAPMessageC {
public:
    explicit OUAPAuthRejectC(bool extended);

    uint32_t Challenge1() const { return challenge1_.Get(); }
    uint32_t Challenge2() const { return challenge2_.Get(); }
    void SetChallenges(uint32_t challenge1, uint32_t challenge2);
    // The reason (short form, low byte) or the error code (extended form).
    uint32_t Reason() const;
    void SetReason(uint32_t reason);

private:
    bool extended_;
    YMsgUInt32Class challenge1_;
    YMsgUInt32Class challenge2_;
    YMsgUInt8Class reason8_;
    YMsgUInt32Class error32_;
    YMsgShortOctetStringClass data_;
};
