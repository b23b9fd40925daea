// The shared back-end cases on the remote back end: the test server serves
// the SQLite file of the source, the cases change it beside the server.

#include <gtest/gtest.h>

#include <memory>

#include "PeerClientC.h"
#include "PeerServerC.h"
#include "net/client/OapDBEnvironment.h"
#include "net/client/UniParamsDbOAP.h"
#include "params/tests/UniParamsBackendCases.h"

using namespace paramstest;

namespace {

// The server, the client's stack and the database environment, in the
// order they are built; the back end goes first.
struct RemoteStack {
    explicit RemoteStack(const std::string& database) {
        PeerConfigC config;
        config.database = database;
        config.users.AddPassword("u", "p");
        server = std::make_unique<PeerServerC>(config);
        ready = server->Start() && client.Connect(server->Address()) && client.Login() &&
                environment.Init(client.Link(), client.word1, client.word2, false);
    }

    std::unique_ptr<PeerServerC> server;
    oappeer::PeerClientC client;
    OapDBEnvironment environment;
    bool ready = false;
};

}  // namespace

namespace paramstest {

std::unique_ptr<UniParamsDbC> MakeBackend(const std::string&, ParamsTestSource& source, std::shared_ptr<void>* stack) {
    if (*stack == nullptr) *stack = std::make_shared<RemoteStack>(source.Path());
    auto* remote = static_cast<RemoteStack*>(stack->get());
    EXPECT_TRUE(remote->ready) << "the remote road did not open";
    auto db = std::make_unique<Opened<UniParamsDbOAP>>();
    db->SetEnvironment(&remote->environment);
    return db;
}

}  // namespace paramstest

INSTANTIATE_TEST_SUITE_P(Backends, BackendTest, ::testing::Values("remote"), KindName);
