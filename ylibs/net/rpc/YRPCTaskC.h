#pragma once

#include <cstdint>

#include "foundation/BinaryBufferC.h"
#include "foundation/EventClass.h"

class YRPCCommandHandlerC;

// One call queued on a handler thread.
class YRPCTaskC {
public:
    YRPCTaskC(uint8_t transactionId, YRPCCommandHandlerC* handler, uint8_t methodId,
              const BinaryBufferC& parameters);

    const uint8_t transactionId;
    YRPCCommandHandlerC* const handler;  // not owned
    const uint8_t methodId;
    const BinaryBufferC parameters;
    EventClass done;  // set once Execute has returned
};
