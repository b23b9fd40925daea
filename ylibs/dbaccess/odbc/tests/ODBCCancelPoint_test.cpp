// A cancel that the server never answers, on a PostgreSQL server of the test
// whose postmaster is halted: the sessions run on, but the cancel request,
// which the postmaster takes, waits.

#include "OdbcTestSources.h"
#include "PrivateServer.h"
#include "dbaccess/odbc/ODBCCancelPointC.h"
#include "dbaccess/odbc/ODBCConnectionC.h"
#include "dbaccess/odbc/ODBCEnvironmentC.h"
#include "dbaccess/odbc/ODBCPreparedStatementC.h"
#include "dbaccess/odbc/ODBCStatementC.h"

#include <unistd.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The cancel waits for the halted postmaster while the query runs its three
// seconds to the end on the server: the execution comes back then, failed,
// and the ends of the statement and of the connection go on at once. The
// connection is left to the cancel: after a moment's wait its rollback and a
// new statement are refused, and it counts against the pool's limit until
// the cancel is back, once the server answers again: it closes then.
TEST(ODBCCancelPoint, AConnectionIsLeftToACancelTheServerDoesNotAnswer) {
    ODBC_REQUIRE_SOURCE(OdbcTestSources::Get().Source("postgres"));
    if (getuid() != 0) GTEST_SKIP() << "making a server of its own needs root";
    PrivateServer server;
    ASSERT_TRUE(server.Running()) << "scripts/test-postgres could not make a server: " << server.Why();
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

    const std::shared_ptr<ODBCCancelPointC> point = connection->CancelPoint();
    const ODBCCancelPointC::QueryId query = point->BeginQuery();
    const Clock::time_point start = Clock::now();
    std::future<bool> executed = std::async(std::launch::async, [statement] { return statement->Execute(); });
    std::this_thread::sleep_for(500ms);
    server.Halt();
    std::future<bool> cancelled = std::async(std::launch::async, [point, query] { return point->Cancel(query); });

    // Three seconds on a quiet machine; the bound leaves room for a loaded one.
    const bool back = executed.wait_for(25s) == std::future_status::ready;
    EXPECT_TRUE(back) << "the execution waited for its cancel";
    EXPECT_LT(Clock::now() - start, 25s);
    if (back) {
        EXPECT_FALSE(executed.get());
        EXPECT_EQ(statement->GetErrorCode(), ODBC_EXECUTE);
    }
    point->EndQuery(query);
    ASSERT_NE(cancelled.wait_for(0s), std::future_status::ready) << "the cancel was answered: the test saw nothing";
    EXPECT_TRUE(point->Busy());

    const Clock::time_point steps = Clock::now();
    EXPECT_FALSE(connection->Rollback()) << "rolled back under the cancel";
    EXPECT_NE(std::string(connection->GetErrorText()).find(ODBCCancelPointC::kInFlightText), std::string::npos)
        << connection->GetErrorText();
    ODBCStatementC* next = connection->CreateStatement("SELECT 1");
    EXPECT_FALSE(next->IsValid()) << "a statement was made under the cancel";
    connection->ReleaseStatement(next);
    connection->ReleaseStatement(statement);
    EXPECT_FALSE(connection->Disconnect()) << "disconnected under the cancel";
    environment.ReleaseConnection(connection);
    EXPECT_LT(Clock::now() - steps, 5s);
    // Nine more connections are there to take, and then none.
    std::vector<ODBCConnectionC*> others;
    bool timedOut = false;
    for (int i = 1; i < ODBCEnvironmentC::kMaxConnections; ++i)
        others.push_back(environment.GetConnection(dsn.c_str(), "", "", 0, &timedOut));
    EXPECT_EQ(environment.GetConnection(dsn.c_str(), "", "", 100, &timedOut), nullptr);
    EXPECT_TRUE(timedOut) << "the connection left to the cancel was counted free";
    for (ODBCConnectionC* other : others) environment.ReleaseConnection(other);
    EXPECT_EQ(environment.GetActiveCount(), 1);

    done.set_value();
    resumer.join();
    ASSERT_EQ(cancelled.wait_for(60s), std::future_status::ready) << "the cancel never came back";
    EXPECT_FALSE(point->Busy());
    EXPECT_EQ(environment.GetActiveCount(), 0) << "the pool did not count the connection free once it was closed";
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
