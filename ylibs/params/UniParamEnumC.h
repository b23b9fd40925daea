#pragma once

#include "foundation/StringC.h"
#include "params/UniParamValueC.h"

// One entry of a parameter's enumeration; the default entry is empty, of kind none.
class UniParamEnumC {
public:
    UniParamEnumC() = default;
    UniParamEnumC(const StringC& name, const UniParamValueC& value) : name(name), value(value) {}

    StringC name;
    UniParamValueC value;
};
