#pragma once

// A frame key of known bytes: MD5("abc"), for golden frames and stream keys.

#include <cstdint>

#include "foundation/MD5.h"

namespace yss_test {

inline const uint8_t* AbcKey() {
    static uint8_t key[16];
    static bool made = [] {
        MD5Context context;
        MD5Init(&context);
        MD5Update(&context, "abc", 3);
        MD5Final(key, &context);
        return true;
    }();
    (void)made;
    return key;
}

}  // namespace yss_test
