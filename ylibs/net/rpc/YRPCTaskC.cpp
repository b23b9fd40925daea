/*
 * Fills in the fixed fields of a call; done is left to its default.
 */
#include "net/rpc/YRPCTaskC.h"

YRPCTaskC::YRPCTaskC(uint8_t transactionId, YRPCCommandHandlerC* handler, uint8_t methodId,
                     const BinaryBufferC& parameters)
    : transactionId(transactionId), handler(handler), methodId(methodId), parameters(parameters) {}
