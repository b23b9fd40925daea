/*
 * Builds the call request frame by adding its fields to the frame base in a fixed order.
 */
#include "net/rpc/YRPCCallReqFrameC.h"

#include "net/rpc/YRPCCodes.h"

YRPCCallReqFrameC::YRPCCallReqFrameC() : YRPCFrameC(COMMAND_CALL_REQ) {
    AddField(&objectId);
    AddField(&methodId);
    AddField(&parameters);
}

YRPCCallReqFrameC::~YRPCCallReqFrameC() = default;
