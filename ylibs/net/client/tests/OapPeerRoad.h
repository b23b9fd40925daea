#pragma once

// The remote road in one process: the test server on an ephemeral loopback
// port, serving a copy of the example parameter database, and a client end
// (PeerClientC).

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "PeerClientC.h"
#include "PeerServerC.h"
#include "params/tests/ParamsTestDb.h"

namespace oappeer {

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
        client_.reset();
        server_.reset();
    }

    // TCP, link and login; the session words of the login.
    bool Connect() {
        client_ = std::make_unique<PeerClientC>();
        if (!client_->Connect(server_->Address()) || !client_->Login()) return false;
        word1 = client_->word1;
        word2 = client_->word2;
        return true;
    }

    OEPLinkC* Link() const { return client_->Link(); }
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
    std::unique_ptr<PeerClientC> client_;
};

}  // namespace oappeer
