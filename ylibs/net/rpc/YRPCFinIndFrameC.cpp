/*
 * Gives the base its frame code and adds no fields.
 */
#include "net/rpc/YRPCFinIndFrameC.h"

#include "net/rpc/YRPCCodes.h"

YRPCFinIndFrameC::YRPCFinIndFrameC() : YRPCFrameC(COMMAND_FIN_IND) {}

YRPCFinIndFrameC::~YRPCFinIndFrameC() = default;
