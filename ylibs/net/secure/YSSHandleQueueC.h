#pragma once

#include <cstdint>

#include "foundation/EventQueueC.h"

// Handles that await their confirmation, oldest first: a confirmation must
// name the oldest one.
class YSSHandleQueueC : public EventQueueC<uint32_t> {
public:
    // Takes the oldest handle; false when none waits or it is another one,
    // traced under operation's name (the oldest is taken all the same).
    bool TakeExpected(uint32_t handle, const char* operation);
};
