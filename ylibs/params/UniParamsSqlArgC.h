#pragma once

#include <cstdint>
#include <string_view>

#include "foundation/StringC.h"

// One value placed into a fixed statement: an id for %d, or a text for '%q'.
struct UniParamsSqlArgC {
    UniParamsSqlArgC(int32_t number) : isText(false), id(number) {}
    UniParamsSqlArgC(std::string_view value) : isText(true), text(value) {}
    UniParamsSqlArgC(const StringC& value) : isText(true), text(value.CStr(), value.Length()) {}

    bool isText;
    int32_t id = 0;
    std::string_view text;
};
