#pragma once

#include "foundation/YMsgArrayClass.h"
#include "foundation/YMsgUInt8Class.h"
#include "net/rpc/YRPCFrameC.h"

// COMMAND_CALL_REQ: starts a call of a method of an object at the callee.
class YRPCCallReqFrameC : public YRPCFrameC {
public:
    YRPCCallReqFrameC();
    ~YRPCCallReqFrameC() override;

    YMsgUInt8Class objectId;
    YMsgUInt8Class methodId;
    YMsgArrayClass parameters;
};
