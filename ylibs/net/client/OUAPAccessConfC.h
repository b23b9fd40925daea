#pragma once

#include <cstdint>

#include "net/client/OUAPMessageC.h"

// Login methods of an access confirmation.
enum : uint8_t {
    OUAP_METHOD_CLEAR_PASSWORD = 0,
    OUAP_METHOD_DIGEST = 1,
};

// OUAP_ACCESS_CONF (result u8) or, extended, OUAP_ACCESS_CONF_EX (result u32).
// Layout: type, result, method (u8), variant (u8), challenge 1 (u32), challenge 2 (u32).
class OUAPAccessConfC : public OUAPMessageC {
public:
    explicit OUAPAccessConfC(bool extended);

    // 0: access granted. The short form carries the low byte only.
    uint32_t Result() const;
    void SetResult(uint32_t result);
    uint8_t Method() const { return method_.Get(); }
    void SetMethod(uint8_t method) { method_.Set(method); }
    uint8_t Variant() const { return variant_.Get(); }
    void SetVariant(uint8_t variant) { variant_.Set(variant); }
    uint32_t Challenge1() const { return challenge1_.Get(); }
    uint32_t Challenge2() const { return challenge2_.Get(); }
    void SetChallenges(uint32_t challenge1, uint32_t challenge2);

private:
    bool extended_;
    YMsgUInt8Class result8_;
    YMsgUInt32Class result32_;
    YMsgUInt8Class method_;
    YMsgUInt8Class variant_;
    YMsgUInt32Class challenge1_;
    YMsgUInt32Class challenge2_;
};
