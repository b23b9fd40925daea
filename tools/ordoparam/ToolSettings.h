#pragma once

// Process-wide setting of ordoparam, set once by main from the options: what
// the output helpers need wherever they are called.
struct ToolSettings {
    bool verbose = false;
};

ToolSettings& Settings();

// printf to standard output, only under --verbose.
void VerbosePrintf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// printf to standard error, after standard output is flushed: errors and
// warnings never mix with exported data, and a merged view keeps their order.
void ErrorPrintf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
