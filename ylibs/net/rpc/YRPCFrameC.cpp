/*
 * Registers the two leading fields before a derived constructor adds its own.
 */
#include "net/rpc/YRPCFrameC.h"

YRPCFrameC::YRPCFrameC(uint8_t frameCode) {
    code.Set(frameCode);
    AddField(&code);
    AddField(&transactionId);
}

YRPCFrameC::~YRPCFrameC() = default;
