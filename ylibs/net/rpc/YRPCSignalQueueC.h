#pragma once

#include <cstdint>

#include "foundation/EventQueueC.h"

// Completion signal of a send: a word 0 per frame handed to the channel. A
// disabled queue ignores every signal.
class YRPCSignalQueueC : public EventQueueC<uint32_t> {
public:
    explicit YRPCSignalQueueC(bool enabled = true) : enabled_(enabled) {}

    void Signal();
    bool IsEnabled() const { return enabled_; }

private:
    const bool enabled_;
};

// The disabled instance: passing it means that no completion signal is wanted.
extern YRPCSignalQueueC& DefaultSignalQueue;
