#pragma once

#include "foundation/StringC.h"
#include "foundation/YMsgShortOctetStringClass.h"
#include "foundation/YMsgUInt16Class.h"
#include "foundation/YMsgUInt32Class.h"
#include "net/link/OEPFrameC.h"

// CONFIG_IND: the sender's protocol version and link options, 26 bytes plus
// the ident text. A refusal carries max data 0 and the refusal code in byte 8.
class OEPConfigIndFrameC : public OEPFrameC {
public:
    static constexpr uint8_t kVersion = 5;
    static constexpr unsigned kMaxIdent = 255;

    // Version 5, reserved fields 0; an ident longer than 255 bytes is cut.
    OEPConfigIndFrameC(uint16_t maxData, uint8_t window, uint8_t localByte5, uint8_t packetWindow, uint8_t configWord7,
                       uint8_t configByte24, const StringC& ident, uint8_t refusal);

    void SetCapabilities(uint8_t value) { capabilities_.Set(value); }

    uint8_t Version() const { return version_.Get(); }
    uint16_t MaxData() const { return maxData_.Get(); }
    uint8_t Window() const { return window_.Get(); }
    uint8_t LocalByte5() const { return localByte5_.Get(); }
    uint8_t PacketWindow() const { return packetWindow_.Get(); }
    uint8_t ConfigWord7() const { return configWord7_.Get(); }
    uint8_t Refusal() const { return refusal_.Get(); }
    uint8_t Capabilities() const { return capabilities_.Get(); }
    uint8_t ConfigByte24() const { return configByte24_.Get(); }
    StringC Ident() const;

private:
    YMsgUInt8Class version_;
    YMsgUInt16Class maxData_;
    YMsgUInt8Class window_;
    YMsgUInt8Class localByte5_;
    YMsgUInt8Class packetWindow_;
    YMsgUInt8Class configWord7_;
    YMsgUInt8Class refusal_;
    YMsgUInt8Class capabilities_;
    YMsgUInt8Class reserved10_;
    YMsgUInt8Class reserved11_;
    YMsgUInt32Class reserved12_;
    YMsgUInt32Class reserved16_;
    YMsgUInt32Class reserved20_;
    YMsgUInt8Class configByte24_;
    YMsgShortOctetStringClass ident_;
};
