/*
 * Stores and hands out texts by index; Get answers null for a bad index and an unset entry alike.
 */
#include "dbaccess/serverdb/DbTextArrayC.h"

void DbTextArrayC::Set(int index, const char* text) {
    if (index >= 0 && index < Count()) texts_[index] = text;
}

const char* DbTextArrayC::Get(int index) const {
    if (index < 0 || index >= Count() || texts_[index].IsNull()) return nullptr;
    return texts_[index].CStr();
}
