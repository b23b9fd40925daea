#pragma once

#include "foundation/StringC.h"

#include <vector>

// A fixed number of owned texts, all null at first.
class DbTextArrayC {
public:
    explicit DbTextArrayC(int count) : texts_(count > 0 ? count : 0) {}

    int Count() const { return static_cast<int>(texts_.size()); }
    // Index 0..count-1; others are ignored (Set) or give null (Get).
    void Set(int index, const char* text);
    const char* Get(int index) const;

private:
    std::vector<StringC> texts_;
};
