#pragma once

#include "net/secure/YSSArrayFrameC.h"

// YFC_DATAPACKET: one packet of user data.
class YSSDataPacketFrameC : public YSSArrayFrameC {
public:
    YSSDataPacketFrameC() : YSSArrayFrameC(YFC_DATAPACKET) {}

    YMsgArrayClass& Data() { return Array(); }
};
