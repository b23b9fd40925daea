#pragma once

#include "net/rpc/YRPCFrameC.h"

// COMMAND_CANCELL_REQ: the caller asks the callee to cancel a call.
class YRPCCancelReqFrameC : public YRPCFrameC {
public:
    YRPCCancelReqFrameC();
    ~YRPCCancelReqFrameC() override;
};
