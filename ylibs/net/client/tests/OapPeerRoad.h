#pragma once

// The remote road in one process: the test server on an ephemeral loopback
// port, serving a copy of the example parameter database, and a client end
// (TCP, OEP link, OUAP login) built as the tool builds it.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "PeerServerC.h"
#include "net/client/OUAPClientC.h"
#include "net/link/OEPLinkC.h"
#include "net/transport/CBSC.h"
#include "net/transport/TCPConnectionClass.h"
#include "net/transport/WinSockClass.h"
#include "params/tests/ParamsTestDb.h"

namespace oappeer {

constexpr int kWaitMs = 20000;

class PeerRoadC {
public:
    // The server starts with config, completed by the database and a user u/p.
    explicit PeerRoadC(PeerConfigC config = {}) {
        database_ = dir_.File("params.db");
        EXPECT_EQ(paramstest::RunSql(database_, paramstest::ExampleSql()), "");
        config.database = database_;
        config.users.AddPassword("u", "p");
        server_ = std::make_unique<PeerServerC>(config);
        EXPECT_TRUE(server_->Start());
    }

    ~PeerRoadC() {
        login_.reset();
        link_.reset();
        connector_.reset();
        tcp_.reset();
        winSock_.reset();
        server_.reset();
    }

    // TCP, link and login; the session words of the login.
    bool Connect(bool secure = false) {
        winSock_ = std::make_unique<WinSockClass>();
        tcp_ = std::make_unique<TCPConnectionClass>(*winSock_, 0);
        connector_ = std::make_unique<CBSC>(tcp_.get(), 0);
        connector_->SetWaitTimeout(kWaitMs);
        if (!connector_->Connect(server_->Address().c_str())) return false;
        OEPOptionsC options;
        options.configWord7 = 4;
        options.secure = secure ? 1 : 0;
        link_ = std::make_unique<OEPLinkC>(1, tcp_.get(), &options);
        CBSC linkConnector(link_.get(), link_->Key());
        linkConnector.SetWaitTimeout(kWaitMs);
        if (!linkConnector.Connect(nullptr)) return false;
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
    PeerServerC& Server() { return *server_; }
    const std::string& Database() const { return database_; }
    std::string One(const std::string& sql) const { return paramstest::QueryOne(database_, sql); }
    std::string Exec(const std::string& sql) const { return paramstest::RunSql(database_, sql); }

    uint32_t word1 = 0;
    uint32_t word2 = 0;

private:
    paramstest::TempDir dir_;
    std::string database_;
    std::unique_ptr<PeerServerC> server_;
    std::unique_ptr<WinSockClass> winSock_;
    std::unique_ptr<TCPConnectionClass> tcp_;
    std::unique_ptr<CBSC> connector_;
    std::unique_ptr<OEPLinkC> link_;
    std::unique_ptr<OUAPClientC> login_;
};

}  // namespace oappeer
