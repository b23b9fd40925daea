/*
 * Keeps two strings together and hands them out as const references, which stay valid only as long
 * as the pair itself.
 */
#pragma once

#include "foundation/StringC.h"

// Two texts: a key and its value.
class StringPairC {
public:
    StringPairC() = default;
    StringPairC(const StringC& first, const StringC& second);
    StringPairC(const StringPairC& other) = default;
    StringPairC& operator=(const StringPairC& other) = default;

    const StringC& first() const { return first_; }
    const StringC& second() const { return second_; }

private:
    StringC first_;
    StringC second_;
};
