/*
 * Looks up the names of result codes and makes heap copies of result objects.
 */
#include "foundation/RegexResultC.h"

#include <new>

const char* RegexCodeName(int code) {
    static const char* const kNames[] = {"yr_Success",          "yr_IllegalParameter", "yr_InternalError",
                                         "yr_NotInitialized",   "yr_CompilationError", "yr_DoesNotMatch"};
    // Checks both ends, so -1 and 6 get the fallback name.
    if (code < 0 || code >= static_cast<int>(sizeof kNames / sizeof kNames[0])) return "yr_ILLEGAL_ERROR_CODE";
    return kNames[code];
}

ExceptionC* RegexResultC::Clone() const { return new (std::nothrow) RegexResultC(*this); }
