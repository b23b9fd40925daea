/*
 * Computes and checks the keyed CRC-16 of YSS frames, and maps frame codes to names and disconnect
 * reasons to error codes. A sender fills the fields, sets the key and calls ComputeCRC last; a
 * receiver sets the same key and calls CheckCRC. Both go through Compute, which sums the encoded
 * frame followed by the key.
 */
#include "net/secure/YSSFrameC.h"

#include <cstring>
#include <new>

#include "foundation/Crc16.h"

namespace {

// Indexed by frame code, so the order must follow the YFC_ values.
const char* const kFrameNames[YFC_COUNT] = {
    "YFC_CONNECTCIND", "YFC_CONNECTREQ", "YFC_CONNECTCONF", "YFC_DISCONNECTREQ", "YFC_OPTIONSREQ",  "YFC_OPTIONSOK",
    "YFC_RSAREQ",      "YFC_RSACONF",    "YFC_RSATEST",     "YFC_RSATESTOK",     "YFC_STREAMREQ",   "YFC_STREAMCONF",
    "YFC_STREAMTEST",  "YFC_STREAMTESTOK", "YFC_DATAPACKET", "YFC_OPTIONSOK_EX",
};

}  // namespace

const char* YSSFrameName(unsigned code) { return code < YFC_COUNT ? kFrameNames[code] : "Error:variable out of range"; }

YSSFrameC::YSSFrameC(uint8_t code) {
    code_.Set(code);
    AddField(&code_);
}

bool YSSFrameC::Compute(uint16_t* crc) const {
    const unsigned length = Size();
    const unsigned char* encoded = length > 0 ? Message() : nullptr;
    if (encoded == nullptr) return false;
    // A 3-byte acknowledgement with a key gives 3 + 16 = 19 bytes to sum.
    const unsigned total = length + (key_ != nullptr ? kKeySize : 0);
    unsigned char* bytes = new (std::nothrow) unsigned char[total];
    if (bytes == nullptr) return false;
    std::memcpy(bytes, encoded, length);
    if (key_ != nullptr) std::memcpy(bytes + length, key_, kKeySize);
    unsigned short value = 0;
    Crc16(bytes, total, &value);
    delete[] bytes;
    *crc = value;
    return true;
}

void YSSFrameC::ComputeCRC() {
    uint16_t crc = 0;
    if (Compute(&crc)) SetCRC(crc);
}

bool YSSFrameC::CheckCRC() {
    const uint16_t received = GetCRC();
    // The sender summed the frame while this field was 0, so it must be 0 again here.
    SetCRC(0);
    uint16_t computed = 0;
    return Compute(&computed) && computed == received;
}

uint32_t DisconnectReasonToError(int32_t reason) {
    return reason >= 0 && reason <= 7 ? static_cast<uint32_t>(reason) + 1 : 0;
}
