#pragma once

#include "net/secure/YSSFrameC.h"

// Shape of the acknowledgements: code and CRC (3 bytes).
class YSSEmptyFrameC : public YSSFrameC {
public:
    explicit YSSEmptyFrameC(uint8_t code) : YSSFrameC(code) { AddCRCField(); }
};
