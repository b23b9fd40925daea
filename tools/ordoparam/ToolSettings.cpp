/*
 * Holds the single settings object and the two print helpers, of which only the verbose one
 * depends on it.
 */
#include "ToolSettings.h"

#include <cstdarg>
#include <cstdio>

ToolSettings& Settings() {
    static ToolSettings settings;
    return settings;
}

void VerbosePrintf(const char* fmt, ...) {
    if (!Settings().verbose) return;
    va_list args;
    va_start(args, fmt);
    vprintf(fmt, args);
    va_end(args);
}

void ErrorPrintf(const char* fmt, ...) {
    fflush(stdout);
    va_list args;
    va_start(args, fmt);
    vfprintf(stderr, fmt, args);
    va_end(args);
}
