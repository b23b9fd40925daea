#pragma once

#include "foundation/StringC.h"
#include "foundation/YMsgClass.h"

// Wire code 9: a 16-bit length in network order, then the characters without NUL.
class YMsgStringClass : public YMsgClass {
public:
    YMsgStringClass() = default;

    void Set(const char* text) {
        text_ = text;
        length_ = text_.Length();
    }
    void Set(const StringC& text) { Set(text.CStr()); }
    const StringC& Get() const { return text_; }

    bool Decode(const void* buf, int len) override;
    uint64_t WideSize() const override { return uint64_t{2} + length_; }
    int Type() const override { return 9; }

protected:
    explicit YMsgStringClass(int byteOrder) : YMsgClass(byteOrder) {}
    bool Encode(unsigned char* out) const override;

private:
    StringC text_;
    // Bytes on the wire: a received text may end at a NUL before its length.
    int length_ = 0;
};
