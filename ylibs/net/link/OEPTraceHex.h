#pragma once

#include <cstdint>

// An object's address as the number the link's trace lines print.
inline unsigned Hex(const void* p) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p)); }
