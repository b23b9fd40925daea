/*
 * Builds the connection layers from the bottom up and waits for each on the client side. Connect
 * makes the socket library and TCP connection, then the link over them, while Adopt puts a link on
 * a connection it is given. Both go through BuildLink, whose callback records the secure channel
 * so that Connect can add its error text.
 */
#include "net/client/RemoteStackC.h"

#include <climits>

#include "net/link/OEPLinkC.h"
#include "net/link/OEPLowerChannel.h"
#include "net/secure/YSSChannelClass.h"
#include "net/secure/YSSLinkChannel.h"
#include "net/transport/CBSC.h"
#include "net/transport/TCPConnectionClass.h"
#include "net/transport/WinSockClass.h"

namespace {

constexpr uintptr_t kTcpKey = 0;
constexpr uintptr_t kLinkKey = 1;

// A plain cast could turn a long wait negative: 3000000000 becomes INT_MAX instead.
int WaitArgument(uint32_t ms) { return ms > INT_MAX ? INT_MAX : static_cast<int>(ms); }

}  // namespace

RemoteStackC::RemoteStackC()
    : secureMaker_([](uintptr_t key) { return static_cast<YSSChannelClass*>(YSSLinkCreate(key)); }) {}

RemoteStackC::~RemoteStackC() {
    // The link and the connector hold the raw pointer to tcp_, and the connection was built on
    // winSock_, so each goes before what it rests on.
    link_.reset();
    tcpConnector_.reset();
    tcp_.reset();
    winSock_.reset();
}

bool RemoteStackC::Connect(const StringC& address, const OEPOptionsC& options, uint32_t waitMs) {
    Report(StringC::Format("Connecting to %s", address.CStr()).CStr());
    winSock_ = std::make_unique<WinSockClass>();
    tcp_ = std::make_unique<TCPConnectionClass>(*winSock_, kTcpKey);
    tcpConnector_ = std::make_unique<CBSC>(tcp_.get(), kTcpKey);
    tcpConnector_->SetWaitTimeout(WaitArgument(waitMs));
    if (!tcpConnector_->Connect(address.CStr())) return Fail("Network connection failed");
    Report("Connected");
    // Without a secure channel the link reports the failure as it starts.
    BuildLink(kLinkKey, options);
    CBSC connector(link_.get(), link_->Key());
    // The link gets a full wait of its own: with waitMs 5000 both stages together may take about
    // 10 seconds.
    connector.SetWaitTimeout(WaitArgument(waitMs));
    Report("Staring OEP connection");
    if (connector.Connect(nullptr)) {
        Report("OEP connection established");
        return true;
    }
    const uint32_t error = link_->GetLastError();
    // No recorded error means the wait ran out.
    if (error == OEP_ERR_NONE) return Fail(StringC::Format("OEP connection failed (no answer within %u ms)", waitMs));
    StringC text = StringC("OEP connection failed (") + OEPErrorName(error) + ")";
    // The range test relies on the YSS error codes lying together between these two.
    const bool secureError = error >= OEP_ERR_YSS && error <= OEP_ERR_YSS_COMMUNICATION_ERROR;
    if (secureError && secure_ != nullptr) text += ": " + secure_->GetLastErrorText();
    return Fail(text);
}

void RemoteStackC::Adopt(std::unique_ptr<TCPConnectionClass> tcp, uintptr_t linkKey, const OEPOptionsC& options) {
    // Must come before BuildLink, which hands tcp_.get() to the link.
    tcp_ = std::move(tcp);
    BuildLink(linkKey, options);
}

void RemoteStackC::Hold(std::unique_ptr<TCPConnectionClass> tcp) { tcp_ = std::move(tcp); }

// The link makes its lower channel in its constructor: the secure one comes
// from here, and this object keeps it in view.
void RemoteStackC::BuildLink(uintptr_t linkKey, const OEPOptionsC& options) {
    OEPSecureChannelOpsC secure;
    secure.create = [this](uintptr_t key) -> ChannelBaseClass* {
        secure_ = secureMaker_ ? secureMaker_(key) : nullptr;
        return secure_;
    };
    secure.takeResult = YSSLinkTakeResult;
    secure.lastError = YSSLinkLastError;
    // Cleared before the link is made, because its constructor may run the callback that sets
    // secure_.
    secure_ = nullptr;
    link_ = std::make_unique<OEPLinkC>(linkKey, tcp_.get(), &options, std::move(secure));
}

void RemoteStackC::Report(const char* line) const {
    if (progress_) progress_(line);
}

bool RemoteStackC::Fail(const StringC& text) {
    errorText_ = text;
    return false;
}
