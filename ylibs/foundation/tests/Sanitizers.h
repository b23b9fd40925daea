#pragma once

// Which sanitizer the tests are built with, for the few tests whose figures
// it changes.

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif

#if defined(__SANITIZE_THREAD__)
inline constexpr bool kThreadSanitizer = true;
#else
inline constexpr bool kThreadSanitizer = false;
#endif

// Either one slows every step of a program several times: bounds that tell
// a hang from a slow run allow for it.
inline constexpr bool kSanitizer = kAddressSanitizer || kThreadSanitizer;

// A sanitizer's allocator keeps freed blocks, and its shadow memory grows
// with what is touched: tests that measure the heap or the resident size
// skip under either.
inline constexpr bool kSanitizerHeap = kSanitizer;
