#pragma once

// The client end of the remote road as the tool builds it: TCP, OEP link and
// OUAP login as user u with password p. Ends with the object.

#include <cstdint>
#include <memory>
#include <string>

#include "net/client/OUAPClientC.h"
#include "net/link/OEPLinkC.h"
#include "net/transport/CBSC.h"
#include "net/transport/TCPConnectionClass.h"
#include "net/transport/WinSockClass.h"

namespace oappeer {

constexpr int kWaitMs = 20000;

class PeerClientC {
public:
    ~PeerClientC() {
        login_.reset();
        link_.reset();
        connector_.reset();
        tcp_.reset();
        winSock_.reset();
    }

    // TCP, link and login to "host,port"; the session words of the login.
    bool Connect(const std::string& address, bool secure = false) {
        winSock_ = std::make_unique<WinSockClass>();
        tcp_ = std::make_unique<TCPConnectionClass>(*winSock_, 0);
        connector_ = std::make_unique<CBSC>(tcp_.get(), 0);
        connector_->SetWaitTimeout(kWaitMs);
        if (!connector_->Connect(address.c_str())) return false;
        OEPOptionsC options;
        options.configWord7 = 4;
        options.secure = secure ? 1 : 0;
        link_ = std::make_unique<OEPLinkC>(1, tcp_.get(), &options);
        CBSC linkConnector(link_.get(), link_->Key());
        linkConnector.SetWaitTimeout(kWaitMs);
        return linkConnector.Connect(nullptr);
    }

    bool Login() {
        login_ = std::make_unique<OUAPClientC>(1, link_.get(), 0);
        OUAPLoginDataC data;
        login_->GetLoginData(data);
        data.credentials.Assign(LoginCredentialsC("u", "p"));
        login_->SetLoginData(data);
        login_->StartAuthentication();
        if (login_->Wait(kWaitMs) != 3 || login_->GetResult() != OUAPC_LOGGED_IN) return false;
        login_->GetSessionValues(&word1, &word2);
        return true;
    }

    OEPLinkC* Link() const { return link_.get(); }
    // The connection ends under the client, as when its process dies.
    void Drop() { tcp_->Close(); }

    uint32_t word1 = 0;
    uint32_t word2 = 0;

private:
    std::unique_ptr<WinSockClass> winSock_;
    std::unique_ptr<TCPConnectionClass> tcp_;
    std::unique_ptr<CBSC> connector_;
    std::unique_ptr<OEPLinkC> link_;
    std::unique_ptr<OUAPClientC> login_;
};

}  // namespace oappeer
