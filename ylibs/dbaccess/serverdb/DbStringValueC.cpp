/*
 * Counts the terminating NUL into the size of a text value, so a text of 3 characters and a
 * capacity of 3 both give size 4.
 */
#include "dbaccess/serverdb/DbStringValueC.h"

#include <cstring>

namespace {

const char* TextOrEmpty(const char* text) { return text != nullptr ? text : ""; }

}  // namespace

DbStringValueC::DbStringValueC(const char* text, int32_t direction)
    : DbValueC(DB_TYPE_STRING, static_cast<int32_t>(strlen(TextOrEmpty(text))) + 1, TextOrEmpty(text), direction) {}

DbStringValueC::DbStringValueC(int32_t capacity, int32_t direction)
    : DbValueC(DB_TYPE_STRING, (capacity > 0 ? capacity : 0) + 1, nullptr, direction) {}
