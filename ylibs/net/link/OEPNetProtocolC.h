#pragma once

#include <cstdint>
#include <memory>

class ChannelClass;
class OEPLinkC;

// A user's handle on one port of an OEP link: owns a message channel
// registered on the link; destroying the handle closes the channel, waits for
// CH_CLOSED and releases it from the link. The link runs a close within its
// close-wait limit, so the wait ends a margin after it at the latest.
class OEPNetProtocolC {
public:
    static constexpr uint32_t kChannelKey = 1;
    static constexpr int kCloseMarginMs = 1000;

    // The login client passes mode 0 (message) and size 28672.
    OEPNetProtocolC(OEPLinkC* link, uint32_t mode, uint32_t size);
    ~OEPNetProtocolC();
    OEPNetProtocolC(const OEPNetProtocolC&) = delete;
    OEPNetProtocolC& operator=(const OEPNetProtocolC&) = delete;

    // Open, Send, Receive and ReceiveResponse go through the channel.
    ChannelClass* Channel() const { return channel_.get(); }
    // Handed to the link's urgent-close flag while the handle closes its channel.
    void SetUrgentClose(uint8_t value) { urgentClose_ = value; }

private:
    void WaitClosed();

    OEPLinkC* link_;
    uint8_t urgentClose_ = 0;
    std::unique_ptr<ChannelClass> channel_;
};
