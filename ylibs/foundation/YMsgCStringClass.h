/*
 * Declares a text field that works out its size from the current text, so Set has no separate
 * length to keep in step.
 */
#pragma once

#include "foundation/StringC.h"
#include "foundation/YMsgClass.h"

// Wire code 7: the characters and a terminating NUL.
class YMsgCStringClass : public YMsgClass {
public:
    YMsgCStringClass() = default;

    void Set(const char* text) { text_ = text; }
    void Set(const StringC& text) { text_ = text; }
    const StringC& Get() const { return text_; }

    bool Decode(const void* buf, int len) override;
    // The 1 counts the terminating NUL: "abc" takes 4 bytes.
    uint64_t WideSize() const override { return uint64_t{1} + text_.Length(); }
    int Type() const override { return 7; }

protected:
    bool Encode(unsigned char* out) const override;

private:
    StringC text_;
};
