/*
 * Builds the result frame, whose single added field is the record.
 */
#include "net/rpc/YRPCCallRespFrameC.h"

#include "net/rpc/YRPCCodes.h"

YRPCCallRespFrameC::YRPCCallRespFrameC() : YRPCFrameC(COMMAND_CALL_RESP) { AddField(&record); }

YRPCCallRespFrameC::~YRPCCallRespFrameC() = default;
