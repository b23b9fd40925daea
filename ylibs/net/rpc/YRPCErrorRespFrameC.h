#pragma once

#include "foundation/YMsgCStringClass.h"
#include "foundation/YMsgUInt16Class.h"
#include "net/rpc/YRPCFrameC.h"

// COMMAND_ERROR_RESP: the call failed, with a signed 16-bit code and a text.
class YRPCErrorRespFrameC : public YRPCFrameC {
public:
    YRPCErrorRespFrameC();
    ~YRPCErrorRespFrameC() override;

    // The code as a signed 16-bit value.
    int GetErrorCode() const;

    YMsgUInt16Class errorCode;
    YMsgCStringClass text;
};
