// A cancel that the server never answers, on a PostgreSQL server of the test
// whose postmaster is halted: the sessions run on, but the cancel request,
// which the postmaster takes, waits.

#include "OdbcTestSources.h"
#include "PrivateServer.h"
#include "dbaccess/odbc/ODBCCancelPointC.h"
#include "dbaccess/odbc/ODBCConnectionC.h"
#include "dbaccess/odbc/ODBCEnvironmentC.h"
#include "dbaccess/odbc/ODBCPreparedStatementC.h"

#include <unistd.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The cancel waits for the halted postmaster while the query runs its three
// seconds to the end on the server: the execution comes back then, failed,
// and the rollback, the ends of the statement and of the connection and its
// pool slot go on at once. What the cancel still uses is freed when it is
// back, once the server answers again: its session ends then.
TEST(ODBCCancelPoint, ACancelTheServerDoesNotAnswerHoldsUpNoStep) {
    ODBC_REQUIRE_SOURCE(OdbcTestSources::Get().Source("postgres"));
    if (getuid() != 0) GTEST_SKIP() << "making a server of its own needs root";
    PrivateServer server;
    ASSERT_TRUE(server.Running()) << "scripts/test-postgres could not make a server";
    const std::string dsn = "cancel_point_pg";
    OdbcTestSources::Get().AddDsn(dsn, server.DsnBody() + "ConnSettings=SET application_name TO '" + dsn + "'\n");

    ODBCEnvironmentC environment;
    ODBCConnectionC* connection =
        environment.GetConnection(dsn.c_str(), server.User().c_str(), server.Password().c_str());
    ASSERT_TRUE(connection->Connect()) << connection->GetErrorText();
    ASSERT_TRUE(connection->AutoCommitOff());
    ODBCPreparedStatementC* statement = connection->GetPrepared("SELECT pg_sleep(3)");
    ASSERT_TRUE(statement->IsValid()) << statement->GetErrorText();
    // Resumed in any case, so that a step that waits for the cancel still ends.
    std::promise<void> done;
    std::thread resumer([&server, ended = done.get_future()] {
        ended.wait_for(40s);
        server.Resume();
    });

    const Clock::time_point start = Clock::now();
    std::future<bool> executed = std::async(std::launch::async, [statement] { return statement->Execute(); });
    std::this_thread::sleep_for(500ms);
    server.Halt();
    std::future<bool> cancelled = std::async(std::launch::async, [connection] { return connection->CancelRunning(); });
    const std::shared_ptr<ODBCCancelPointC> point = connection->CancelPoint();

    // Three seconds on a quiet machine; the bound leaves room for a loaded one.
    const bool back = executed.wait_for(25s) == std::future_status::ready;
    EXPECT_TRUE(back) << "the execution waited for its cancel";
    EXPECT_LT(Clock::now() - start, 25s);
    if (back) {
        EXPECT_FALSE(executed.get());
        EXPECT_EQ(statement->GetErrorCode(), ODBC_EXECUTE);
    }
    ASSERT_NE(cancelled.wait_for(0s), std::future_status::ready) << "the cancel was answered: the test saw nothing";
    EXPECT_TRUE(point->Busy());

    const Clock::time_point steps = Clock::now();
    EXPECT_TRUE(connection->Rollback()) << connection->GetErrorText();
    connection->ReleaseStatement(statement);
    EXPECT_FALSE(connection->Disconnect()) << "disconnected under the cancel";
    environment.ReleaseConnection(connection);
    EXPECT_EQ(environment.GetActiveCount(), 0);
    EXPECT_LT(Clock::now() - steps, 5s);

    done.set_value();
    resumer.join();
    ASSERT_EQ(cancelled.wait_for(60s), std::future_status::ready) << "the cancel never came back";
    EXPECT_FALSE(point->Busy());
    // Succeeds once the server has no session of the test's connection left.
    const std::string noSession =
        "SELECT 1 / (1 - LEAST(count(*), 1)) FROM pg_stat_activity WHERE application_name = '" + dsn + "'";
    bool closed = false;
    for (int i = 0; i < 300 && !closed; ++i) {
        closed = server.Psql(noSession) == 0;
        if (!closed) std::this_thread::sleep_for(100ms);
    }
    EXPECT_TRUE(closed) << "the connection left to the cancel was never closed";
}

}  // namespace
