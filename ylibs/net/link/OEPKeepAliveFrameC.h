#pragma once

#include "net/link/OEPFrameC.h"

// KEEPALIVE: the header alone; high nibble 0 a request, 1 its confirmation.
class OEPKeepAliveFrameC : public OEPFrameC {
public:
    enum { REQUEST = 0, CONFIRM = 1 };

    explicit OEPKeepAliveFrameC(uint8_t kind = REQUEST) : OEPFrameC(OEP_FRAME_KEEPALIVE, kind) {}
};
