#pragma once

#include "net/rpc/YRPCFrameC.h"

// COMMAND_CALL_RESP_CONF: the caller's application has taken one result.
class YRPCCallRespConfFrameC : public YRPCFrameC {
public:
    YRPCCallRespConfFrameC();
    ~YRPCCallRespConfFrameC() override;
};
