#pragma once

#include "net/rpc/YRPCFrameC.h"

// COMMAND_FIN_IND: ends a call; always its last frame.
class YRPCFinIndFrameC : public YRPCFrameC {
public:
    YRPCFinIndFrameC();
    ~YRPCFinIndFrameC() override;
};
