#pragma once

#include "dbaccess/serverdb/DbValueC.h"

// A NUL-terminated text, or an empty buffer that receives one.
class DbStringValueC : public DbValueC {
public:
    // A copy of text (null is taken as "").
    explicit DbStringValueC(const char* text, int32_t direction = DB_INPUT);
    // Room for capacity characters and the NUL.
    DbStringValueC(int32_t capacity, int32_t direction);
};
