/*
 * Packs a frame's code and its high value into one header byte, which is added first so that
 * derived fields follow it.
 */
#include "net/link/OEPFrameC.h"

OEPFrameC::OEPFrameC(uint8_t code, uint8_t high) {
    SetCode(code);
    SetHigh(high);
    AddField(&header_);
}

bool OEPFrameC::SetCode(uint8_t code) {
    if (code >= 16) return false;
    header_.Set(static_cast<uint8_t>((header_.Get() & 0xF0) | code));
    return true;
}

bool OEPFrameC::SetHigh(uint8_t value) {
    if (value >= 16) return false;
    // Code 3 with high value 5 gives 0x53.
    header_.Set(static_cast<uint8_t>((header_.Get() & 0x0F) | (value << 4)));
    return true;
}
