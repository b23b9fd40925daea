#pragma once

#include <cstdint>

// One row of the built-in table of Tavo event codes.
struct EventDef {
    int32_t category;     // 0 connection .. 5 gateway
    int32_t argKind;      // 0 none, 1 the remote party, 2 free
    const char* code;     // as Tavo writes it, blanks included
    const char* englishText;
    const char* germanText;  // UTF-8
};

constexpr int EVENT_DEF_COUNT = 315;

// EVENT_DEF_COUNT rows, then the terminating row {5, 2, null, null, null}.
extern const EventDef EventDefTable[EVENT_DEF_COUNT + 1];
