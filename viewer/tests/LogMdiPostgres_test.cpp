// A log window over a large event table on PostgreSQL, read with the
// driver's default settings (the whole result fetched inside the query),
// whose connection is lost early in that fetch: the user is asked as for any
// failed read, in either storage, and the driver's memory goes back.
#include <unistd.h>

#include <QPointer>
#include <chrono>
#include <fstream>
#include <map>
#include <thread>

#include "LogMdiFixture.h"
#include "ModalAnswerer.h"
#include "dbaccess/odbc/tests/OdbcTestSources.h"
#include "foundation/HugePageHeap.h"
#include "foundation/tests/Sanitizers.h"

namespace {

using logmditest::LogMdiTest;
using logmditest::Texts;

long ResidentMb() {
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE) / (1024 * 1024);
}

constexpr int kRows = 1000000;

// AddressSanitizer's heap holds freed blocks in its quarantine for a while.
// ThreadSanitizer's allocator keeps a heap of its own and a shadow of every
// byte touched: under it the size is not checked.
constexpr long kKeptMbBound = kAddressSanitizer ? 400 : 100;

class LogMdiPostgresTest : public LogMdiTest {
protected:
    // The viewer's heap, which keeps what any of its threads frees.
    static void SetUpTestSuite() {
        LogMdiTest::SetUpTestSuite();
        UseOneHeap();
    }
    void SetUp() override {
        LogMdiTest::SetUp();
        const OdbcTestSource& source = OdbcTestSources::Get().Source("postgres");
        ODBC_REQUIRE_SOURCE(source);
        // The rows come as fast as the server makes them, with a pause after
        // every 100,000: the fetch lasts some seconds on any machine.
        ASSERT_EQ(OdbcTestSources::Psql("CREATE SCHEMA " + schema + "; SET search_path TO " + schema +
                       "; CREATE TABLE rzevnt_rows (ID integer, Created timestamp, EventType varchar(20), "
                       "SerialNo integer, Host varchar(100), Description varchar(1000)); "
                       "INSERT INTO rzevnt_rows SELECT g, timestamp '2016-01-01' + g * interval '1 second', "
                       "'HCON+', g, 'dbhost', 'row ' || g FROM generate_series(1, " +
                       std::to_string(kRows) +
                       ") g; CREATE VIEW RZEVNT AS SELECT * FROM rzevnt_rows WHERE ID % 100000 <> 0 OR "
                       "pg_sleep(0.3) IS NOT NULL"),
                  "");
        std::map<std::string, std::string> pg = OdbcTestSources::PostgresSettings();
        OdbcTestSources::Get().AddDsn(schema, "Driver=PostgreSQL\nServername=" + pg["ORDO_PG_HOST"] +
                                                  "\nPort=" + pg["ORDO_PG_PORT"] + "\nDatabase=" +
                                                  pg["ORDO_PG_DATABASE"] + "\nConnSettings=SET search_path TO " +
                                                  schema + ";SET application_name TO '" + schema + "'\n");
        session = Files({Write("tavo.log", "20160314,09:05:00,filehost,1,2,3,HCON+\n")});
        SessionData::append(session.odbcSources, ("odbc://" + schema + "?user=" + source.user +
                                                  "&pass=" + source.password)
                                                     .c_str());
    }
    void TearDown() override {
        OdbcTestSources::Psql("DROP SCHEMA IF EXISTS " + schema + " CASCADE");
        LogMdiTest::TearDown();
    }

    // Ends this test's connection once its query has run for the delay.
    void LoseTheQueryAfter(std::chrono::milliseconds delay) {
        const std::string ours = "from pg_stat_activity where application_name = '" + schema + "'";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (OdbcTestSources::Psql("select count(*) " + ours + " and state = 'active'") == "0\n" &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(delay);
        EXPECT_NE(OdbcTestSources::Psql("select pg_terminate_backend(pid) " + ours), "failed");
    }

    std::string schema = "sorvi_mdi_" + std::to_string(getpid());
    SessionData session;
};

TEST_F(LogMdiPostgresTest, AConnectionLostDuringTheQueryIsAskedAbout) {
    for (int sqlite : {0, 1}) {
        Set("USE_SQLITE_STORAGE", sqlite);
        for (int delayMs : {200, 500, 1000}) {
            SCOPED_TRACE(std::string(sqlite ? "SQLite storage, " : "memory storage, ") + std::to_string(delayMs) +
                         " ms");
            const long before = ResidentMb();
            long atQuestion = before;
            viewertest::ModalAnswerer answerer;
            answerer.Next().Do([&](QWidget*) { atQuestion = ResidentMb(); }).Press(QMessageBox::Yes);
            std::thread loser([&] { LoseTheQueryAfter(std::chrono::milliseconds(delayMs)); });
            QPointer<LogMDI> window = Open(session);
            loser.join();
            ASSERT_EQ(answerer.Records().size(), 1u);
            const std::string text = answerer.Records()[0].text.toStdString();
            EXPECT_EQ(text.rfind("There was an errors during reading Ordo Host log source:" + schema +
                                     " .\r\nError: Error reading Tavo log from database.",
                                 0),
                      0u)
                << text;
            ASSERT_FALSE(window.isNull());
            EXPECT_EQ(Column(window, 3), Texts{"filehost"});
            // What the driver had fetched (over 100 MB by the first second) went with the query.
            if (!kThreadSanitizer) {
                EXPECT_LT(atQuestion - before, kKeptMbBound) << before << " MB before the open";
            }
            delete window;
        }
    }
}

}  // namespace
