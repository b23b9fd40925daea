/*
 * A frame that adds no fields of its own to the base.
 */
#include "net/rpc/YRPCCallRespConfFrameC.h"

#include "net/rpc/YRPCCodes.h"

YRPCCallRespConfFrameC::YRPCCallRespConfFrameC() : YRPCFrameC(COMMAND_CALL_RESP_CONF) {}

YRPCCallRespConfFrameC::~YRPCCallRespConfFrameC() = default;
