// A cancel of the SQLite driver held inside the driver's own close of the
// statement while the execution it was aimed at comes back, as a preempted
// thread or a debugger holds it: this program runs again with hold_cancel
// preloaded, which holds the cancel there and ends the program when another
// call on that statement begins before the cancel is back.

#include "OdbcTestSources.h"
#include "dbaccess/odbc/ODBCCancelPointC.h"
#include "dbaccess/odbc/ODBCConnectionC.h"
#include "dbaccess/odbc/ODBCCursorC.h"
#include "dbaccess/odbc/ODBCEnvironmentC.h"
#include "dbaccess/odbc/ODBCPreparedStatementC.h"
#include "dbaccess/odbc/ODBCStatementC.h"

#include <dlfcn.h>
#include <limits.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace {

// The first value of the statement's first row, as text; empty when none.
std::string FirstValue(ODBCConnectionC* connection, const char* sql) {
    ODBCStatementC* statement = connection->CreateStatement(sql);
    char buffer[64] = {};
    ODBCLenT length = sizeof buffer;
    const bool read = statement->Execute() && statement->GetResultSet()->BindString(1, buffer, &length) &&
                      statement->GetResultSet()->Fetch();
    connection->ReleaseStatement(statement);
    return read ? buffer : "";
}

// The execution comes back once its cancel is held (hold_cancel_meet): it
// fails, and its statement is left to the cancel, which closes and frees it
// once it is back; the connection then reads again. Direct and prepared.
TEST(ODBCCancelHeld, AnExecutionBackUnderItsHeldCancelLeavesItsStatementToIt) {
    const auto meet = reinterpret_cast<void (*)(int)>(dlsym(RTLD_DEFAULT, "hold_cancel_meet"));
    if (meet == nullptr) GTEST_SKIP() << "runs in a run of this program that preloads hold_cancel";
    const OdbcTestSource& sqlite = OdbcTestSources::Get().Source("sqlite");
    ODBC_REQUIRE_SOURCE(sqlite);
    ODBCEnvironmentC environment;
    ODBCConnectionC* connection = environment.GetConnection(sqlite.dsn.c_str(), "", "");
    ASSERT_TRUE(connection->Connect()) << connection->GetErrorText();
    const std::shared_ptr<ODBCCancelPointC> point = connection->CancelPoint();
    for (const bool prepared : {false, true}) {
        SCOPED_TRACE(prepared ? "prepared" : "direct");
        const ODBCCancelPointC::QueryId query = point->BeginQuery();
        ODBCStatementC* statement =
            prepared ? connection->GetPrepared("SELECT 1") : connection->CreateStatement("SELECT 1");
        ASSERT_TRUE(statement->IsValid()) << statement->GetErrorText();
        std::atomic<bool> back{false};
        // Asked again until the execution has begun.
        std::thread canceller([&] {
            while (!back && !point->Cancel(query)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        meet(1);
        EXPECT_FALSE(statement->Execute()) << "the execution came back before its cancel was held";
        meet(0);
        back = true;
        EXPECT_TRUE(point->Busy()) << "the cancel came back before the execution";
        point->EndQuery(query);
        connection->ReleaseStatement(statement);
        canceller.join();
        EXPECT_FALSE(point->Busy());
        EXPECT_EQ(FirstValue(connection, "SELECT 2"), "2");
    }
    environment.ReleaseConnection(connection);
}

// The case above, with the hold preloaded, held longer than any wait of the
// wrapper and held long: it passes, and each of its cancels was held.
TEST(ODBCCancelHeld, NoCallOnAStatementBeginsWhileItsCancelIsHeldInTheDriver) {
    ODBC_REQUIRE_SOURCE(OdbcTestSources::Get().Source("sqlite"));
    char self[PATH_MAX] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    const char* sanitizer = getenv("ASAN_OPTIONS");
    for (const char* hold : {"1500", "5000"}) {
        SCOPED_TRACE(hold);
        // The library comes before the sanitizer's runtime.
        const std::string command = std::string("env LD_PRELOAD=") + HOLD_CANCEL_LIBRARY +
                                    " HOLD_CANCEL_MS=" + hold + " ASAN_OPTIONS='" +
                                    (sanitizer ? std::string(sanitizer) + ":" : "") + "verify_asan_link_order=0' '" +
                                    self + "' --gtest_filter=ODBCCancelHeld.AnExecution* 2>&1";
        FILE* run = popen(command.c_str(), "r");
        ASSERT_NE(run, nullptr);
        std::string output;
        char buffer[4096];
        while (fgets(buffer, sizeof buffer, run) != nullptr) output += buffer;
        const int status = pclose(run);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
                    output.find("[  PASSED  ] 1 test.") != std::string::npos &&
                    output.find("hold_cancel: 2 cancels held") != std::string::npos)
            << output;
    }
}

}  // namespace
