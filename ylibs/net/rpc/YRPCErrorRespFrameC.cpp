/*
 * Adds the code and then the text behind the two fields of the base.
 */
#include "net/rpc/YRPCErrorRespFrameC.h"

#include "net/rpc/YRPCCodes.h"

YRPCErrorRespFrameC::YRPCErrorRespFrameC() : YRPCFrameC(COMMAND_ERROR_RESP) {
    AddField(&errorCode);
    AddField(&text);
}

YRPCErrorRespFrameC::~YRPCErrorRespFrameC() = default;

// The field is unsigned: 0xFFFF comes out as -1.
int YRPCErrorRespFrameC::GetErrorCode() const { return static_cast<int16_t>(errorCode.Get()); }
