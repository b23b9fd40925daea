#pragma once

#include "foundation/BinaryBufferC.h"
#include "foundation/YMsgClass.h"

// Wire code 5: an 8-bit length, then that many bytes (at most 255).
class YMsgShortOctetStringClass : public YMsgClass {
public:
    YMsgShortOctetStringClass() = default;

    // Copies len bytes; more than 255 of them fail to encode. False when no memory.
    bool SetData(const void* p, unsigned len);
    void GetData(const unsigned char** p, unsigned* len) const;

    bool Decode(const void* buf, int len) override;
    uint64_t WideSize() const override { return uint64_t{1} + data_.Length(); }
    int Type() const override { return 5; }

protected:
    bool Encode(unsigned char* out) const override;

private:
    static constexpr unsigned kMaxLength = 255;

    BinaryBufferC data_;
};
