#pragma once

// The client end of the remote road as the tool builds it: the remote stack
// (TCP, OEP link) and the OUAP login as user u with password p. Ends with the object.

#include <cstdint>
#include <memory>
#include <string>

#include "net/client/OUAPClientC.h"
#include "net/client/RemoteStackC.h"
#include "net/link/OEPLinkC.h"
#include "net/transport/TCPConnectionClass.h"

namespace oappeer {

constexpr int kWaitMs = 20000;

class PeerClientC {
public:
    ~PeerClientC() { login_.reset(); }

    // TCP and link to "host,port".
    bool Connect(const std::string& address) {
        OEPOptionsC options;
        options.configWord7 = 4;
        return stack_.Connect(StringC(address.c_str()), options, kWaitMs);
    }

    // The session words of the login go to word1 and word2.
    bool Login() {
        login_ = std::make_unique<OUAPClientC>(1, stack_.Link(), 0);
        OUAPLoginDataC data;
        login_->GetLoginData(data);
        data.credentials.Assign(LoginCredentialsC("u", "p"));
        login_->SetLoginData(data);
        login_->StartAuthentication();
        if (login_->Wait(kWaitMs) != 3 || login_->GetResult() != OUAPC_LOGGED_IN) return false;
        login_->GetSessionValues(&word1, &word2);
        return true;
    }

    OEPLinkC* Link() const { return stack_.Link(); }
    // The connection ends under the client, as when its process dies.
    void Drop() { stack_.Connection()->Close(); }

    uint32_t word1 = 0;
    uint32_t word2 = 0;

private:
    RemoteStackC stack_;
    std::unique_ptr<OUAPClientC> login_;
};

}  // namespace oappeer
