/*
 * A cancel request needs no fields beyond those of the base.
 */
#include "net/rpc/YRPCCancelReqFrameC.h"

#include "net/rpc/YRPCCodes.h"

YRPCCancelReqFrameC::YRPCCancelReqFrameC() : YRPCFrameC(COMMAND_CANCELL_REQ) {}

YRPCCancelReqFrameC::~YRPCCancelReqFrameC() = default;
