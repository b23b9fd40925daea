// The test server's sessions end with their clients: each is destroyed once
// its connection or link has gone, with its threads, and a transaction its
// client left open is rolled back so that the database is not left locked.
#include "PeerServerC.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/tests/Eventually.h"
#include "foundation/tests/ThreadCount.h"
#include "net/client/OapDBEnvironment.h"
#include "net/client/OrdoOapUniparamAPI.h"
#include "net/client/tests/PeerClientC.h"
#include "params/tests/ParamsTestDb.h"

namespace {

constexpr int kWaitMs = 10000;

// A bare TCP connection to the server; closed with the object.
class SocketC {
public:
    explicit SocketC(uint16_t port) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~SocketC() { close(fd_); }
    bool Connected() const { return connected_; }

private:
    int fd_;
    bool connected_ = false;
};

// A client of the server as far as a step: the link, the login, or a
// server transaction on port 11. Ends with the object.
class ClientC {
public:
    enum StepE { LINK, LOGIN, DATABASE };

    ClientC(const std::string& address, StepE step) {
        reached_ = client_.Connect(address) && Advance(step);
    }
    ~ClientC() {
        api_.reset();
        environment_.reset();
    }
    bool Reached() const { return reached_; }
    OrdoOapUniparamAPI& Api() { return *api_; }
    void Drop() { client_.Drop(); }
    uint32_t Word1() const { return client_.word1; }
    uint32_t Word2() const { return client_.word2; }

private:
    bool Advance(StepE step) {
        if (step == LINK) return true;
        if (!client_.Login()) return false;
        if (step == LOGIN) return true;
        environment_ = std::make_unique<OapDBEnvironment>();
        environment_->SetWaitTimeout(kWaitMs);
        if (!environment_->Init(client_.Link(), client_.word1, client_.word2, false)) return false;
        api_.reset(environment_->CreateUniparamAPI());
        if (!api_) return false;
        api_->SetResultWait(kWaitMs);
        return api_->Connect();
    }

    bool reached_ = false;
    oappeer::PeerClientC client_;
    std::unique_ptr<OapDBEnvironment> environment_;
    std::unique_ptr<OrdoOapUniparamAPI> api_;
};

// BEGIN IMMEDIATE without waiting: whether nobody else holds a write lock on
// the database. The set name of set 1 in *name.
bool Writable(const std::string& path, std::string* name) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
              sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    *name = paramstest::QueryOne(path, "SELECT param_set_name FROM param_value_set WHERE param_set_id = 1");
    return ok;
}

class PeerServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::thread([] {}).join();  // the first thread may bring a helper thread of the runtime
        database_ = dir_.File("params.db");
        ASSERT_EQ(paramstest::RunSql(database_, paramstest::ExampleSql()), "");
        config_.database = database_;
        config_.users.AddPassword("u", "p");
    }

    // Starts the server; the thread count of the process once it runs.
    int StartServer() {
        server_ = std::make_unique<PeerServerC>(config_);
        EXPECT_TRUE(server_->Start());
        return ThreadCount();
    }

    bool SessionsEnd() {
        return Eventually([this] { return server_->SessionCount() == 0; });
    }

    paramstest::TempDir dir_;
    std::string database_;
    PeerConfigC config_;
    std::unique_ptr<PeerServerC> server_;
};

TEST_F(PeerServerTest, SessionsComeAndGoWithTheirThreads) {
    const int threads = StartServer();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        std::vector<std::unique_ptr<SocketC>> sockets;
        std::vector<std::unique_ptr<ClientC>> clients;
        sockets.push_back(std::make_unique<SocketC>(server_->Port()));
        for (ClientC::StepE step : {ClientC::LINK, ClientC::LOGIN, ClientC::DATABASE, ClientC::DATABASE}) {
            clients.push_back(std::make_unique<ClientC>(server_->Address(), step));
            EXPECT_TRUE(clients.back()->Reached()) << step;
        }
        EXPECT_TRUE(sockets[0]->Connected());
        EXPECT_EQ(server_->SessionCount(), 5);
        clients[2]->Drop();  // one goes without a word
        clients.clear();
        sockets.clear();
        EXPECT_TRUE(SessionsEnd()) << server_->SessionCount() << " sessions left";
        EXPECT_TRUE(Eventually([threads] { return ThreadCount() <= threads; })) << ThreadCount() << " threads";
        EXPECT_EQ(server_->SessionsAccepted(), 5 * (round + 1));
    }
}

TEST_F(PeerServerTest, AConnectionWithoutALinkEndsWithItsClient) {
    config_.linkSilent = true;
    const int threads = StartServer();
    auto socket = std::make_unique<SocketC>(server_->Port());
    ASSERT_TRUE(socket->Connected());
    EXPECT_TRUE(Eventually([this] { return server_->SessionCount() == 1; }));
    socket.reset();
    EXPECT_TRUE(SessionsEnd());
    EXPECT_TRUE(Eventually([threads] { return ThreadCount() <= threads; })) << ThreadCount() << " threads";
}

TEST_F(PeerServerTest, TheSessionWordsOutliveTheSession) {
    StartServer();
    uint32_t word1 = 0;
    uint32_t word2 = 0;
    EXPECT_FALSE(server_->GetSessionWords(&word1, &word2));
    auto client = std::make_unique<ClientC>(server_->Address(), ClientC::LOGIN);
    ASSERT_TRUE(client->Reached());
    const uint32_t expected1 = client->Word1();
    const uint32_t expected2 = client->Word2();
    client.reset();
    ASSERT_TRUE(SessionsEnd());
    ASSERT_TRUE(server_->GetSessionWords(&word1, &word2));
    EXPECT_EQ(word1, expected1);
    EXPECT_EQ(word2, expected2);

    client = std::make_unique<ClientC>(server_->Address(), ClientC::LINK);
    ASSERT_TRUE(client->Reached());
    EXPECT_FALSE(server_->GetSessionWords(&word1, &word2)) << "the newest session has not logged in";
}

// A client that goes in the middle of a transaction leaves the database as
// it was and unlocked, and the next client can write at once.
TEST_F(PeerServerTest, AnInterruptedTransactionIsRolledBack) {
    StartServer();
    for (const bool drop : {true, false}) {
        SCOPED_TRACE(drop ? "connection dropped" : "client ended");
        auto client = std::make_unique<ClientC>(server_->Address(), ClientC::DATABASE);
        ASSERT_TRUE(client->Reached());
        ASSERT_TRUE(client->Api().SetAutoCommit(false));
        ASSERT_TRUE(client->Api().Execute("UPDATE param_value_set SET param_set_name = 'Changed' WHERE param_set_id = 1"));
        std::string name;
        EXPECT_FALSE(Writable(database_, &name)) << "the transaction holds the write lock";
        if (drop) client->Drop();
        client.reset();
        ASSERT_TRUE(SessionsEnd());
        EXPECT_TRUE(Writable(database_, &name));
        EXPECT_EQ(name, "GLOBAL");

        auto next = std::make_unique<ClientC>(server_->Address(), ClientC::DATABASE);
        ASSERT_TRUE(next->Reached());
        EXPECT_TRUE(next->Api().Execute("UPDATE param_value_set SET param_set_name = 'Next' WHERE param_set_id = 3"));
        EXPECT_EQ(paramstest::QueryOne(database_, "SELECT param_set_name FROM param_value_set WHERE param_set_id = 3"),
                  "Next");
        next.reset();
        ASSERT_TRUE(SessionsEnd());
        paramstest::RunSql(database_, "UPDATE param_value_set SET param_set_name = 'SiteSouth' WHERE param_set_id = 3");
    }
}

}  // namespace
