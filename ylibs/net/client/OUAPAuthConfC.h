#pragma once

#include <cstdint>

#include "net/client/OUAPMessageC.h"

// OUAP_AUTH_CONF (result u8) or, extended, OUAP_AUTH_CONF_EX (result u32).
// Layout: type, word 1 (u32), word 2 (u32), result, data (text8).
class OUAPAuthConfC : public OUAPMessageC {
public:
    explicit OUAPAuthConfC(bool extended);

    // 0: authenticated. The short form carries the low byte only.
    uint32_t Result() const;
    void SetResult(uint32_t result);
    uint32_t Word1() const { return word1_.Get(); }
    uint32_t Word2() const { return word2_.Get(); }
    void SetWords(uint32_t word1, uint32_t word2);
    BinaryBufferC Data() const { return Bytes(data_); }

private:
    bool extended_;
    YMsgUInt32Class word1_;
    YMsgUInt32Class word2_;
    YMsgUInt8Class result8_;
    YMsgUInt32Class result32_;
    YMsgShortOctetStringClass data_;
};
