/*
 * Lays out a CONFIG_IND and reads its ident text back.
 */
#include "net/link/OEPConfigIndFrameC.h"

#include <algorithm>

OEPConfigIndFrameC::OEPConfigIndFrameC(uint16_t maxData, uint8_t window, uint8_t localByte5, uint8_t packetWindow,
                                       uint8_t configWord7, uint8_t configByte24, const StringC& ident,
                                       uint8_t refusal)
    : OEPFrameC(OEP_FRAME_CONFIG_IND, 0) {
    version_.Set(kVersion);
    maxData_.Set(maxData);
    window_.Set(window);
    localByte5_.Set(localByte5);
    packetWindow_.Set(packetWindow);
    configWord7_.Set(configWord7);
    refusal_.Set(refusal);
    configByte24_.Set(configByte24);
    // The cut to 255 bytes keeps the ident length within its single length byte, byte 25 of the
    // frame.
    ident_.SetData(ident.CStr(), std::min(static_cast<unsigned>(ident.Length()), kMaxIdent));
    // This order is the wire layout: version is byte 1, max data bytes 2-3, refusal byte 8 and
    // configByte24 byte 24. A moved field shifts those after it.
    YMsgClass* const fields[] = {&version_,    &maxData_,    &window_,     &localByte5_,  &packetWindow_,
                                 &configWord7_, &refusal_,    &capabilities_, &reserved10_, &reserved11_,
                                 &reserved12_, &reserved16_, &reserved20_,  &configByte24_, &ident_};
    for (YMsgClass* field : fields) AddField(field);
}

StringC OEPConfigIndFrameC::Ident() const {
    const unsigned char* data = nullptr;
    unsigned length = 0;
    ident_.GetData(&data, &length);
    StringC text;
    // Stops at the first zero byte, so an ident that the peer padded or terminated gives the text
    // alone.
    for (unsigned i = 0; i < length && data[i] != 0; ++i) text += static_cast<char>(data[i]);
    return text;
}
