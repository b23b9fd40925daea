#pragma once

#include "foundation/YMsgArrayClass.h"
#include "net/rpc/YRPCFrameC.h"

// COMMAND_CALL_RESP: one result record of a call.
class YRPCCallRespFrameC : public YRPCFrameC {
public:
    YRPCCallRespFrameC();
    ~YRPCCallRespFrameC() override;

    YMsgArrayClass record;
};
