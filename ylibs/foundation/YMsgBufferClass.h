#pragma once

#include "foundation/BinaryBufferC.h"
#include "foundation/StringC.h"
#include "foundation/YMsgClass.h"

// Wire code 15: exactly its fixed size of raw bytes, no length.
class YMsgBufferClass : public YMsgClass {
public:
    // size bytes of zeros; a size below 1 gives no data.
    explicit YMsgBufferClass(int size);

    // Zero-fills, then copies len bytes when they fit; false when they do not.
    bool SetData(const void* p, unsigned len);
    void GetData(const unsigned char** p, unsigned* len) const;
    // The bytes up to the last non-zero one, as text.
    StringC GetString() const;

    bool Decode(const void* buf, int len) override;
    const unsigned char* Message() const override;
    uint64_t WideSize() const override { return block_.Length(); }
    int Type() const override { return 15; }

protected:
    bool Encode(unsigned char* out) const override;

private:
    BinaryBufferC block_;
};
