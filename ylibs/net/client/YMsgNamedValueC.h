#pragma once

#include "foundation/YMsgDynValueC.h"
#include "foundation/YMsgStringClass.h"
#include "net/rpc/YMsgAnyArrayClass.h"

// One entry of a named-value list: a name with 16-bit length, then a
// self-describing value, back to back.
class YMsgNamedValueC : public YMsgClass {
public:
    YMsgNamedValueC() = default;

    const StringC& GetName() const { return name_.Get(); }
    void SetName(const StringC& name) { name_.Set(name); }
    const YMsgDynValueC& GetValue() const { return value_; }
    void SetValue(const YMsgDynValueC& value) { value_ = value; }

    bool Decode(const void* buf, int len) override;
    uint64_t WideSize() const override { return name_.WideSize() + value_.WideSize(); }
    int Type() const override { return 3; }

protected:
    bool Encode(unsigned char* out) const override;

private:
    YMsgStringClass name_;
    YMsgDynValueC value_;
};

// The array inside a named-value list (a value of kind 4).
using YMsgNamedValueArrayC = YMsgAnyArrayClass<YMsgNamedValueC>;
// The array inside a value list (a value of kind 5), and a result row.
using YMsgValueArrayC = YMsgAnyArrayClass<YMsgDynValueC>;
