#pragma once

#include <cstdio>
#include <cstdlib>

// A property every input must keep. A failure aborts, so that the fuzzer
// keeps the input and the replay test fails on it.
#define FUZZ_CHECK(condition) ((condition) ? (void)0 : FuzzCheckFailed(#condition, __FILE__, __LINE__))

[[noreturn]] inline void FuzzCheckFailed(const char* condition, const char* file, int line) {
    fprintf(stderr, "%s:%d: fuzz check failed: %s\n", file, line, condition);
    abort();
}
