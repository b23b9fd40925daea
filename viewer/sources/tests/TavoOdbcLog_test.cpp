// The ODBC log source on the SQLite ODBC driver and on PostgreSQL, over a
// viewer table of its own in RZEVNT.

#include "sources/TavoOdbcLog.h"

#include "ExpectedEntry.h"
#include "MemoryPlaces.h"

#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ServerDbDriverTest.h"
#include "dbaccess/odbc/tests/CancelDeafProxy.h"
#include "dbaccess/odbc/tests/PrivateServer.h"
#include "foundation/TextDecoding.h"
#include "foundation/tests/Eventually.h"
#include "foundation/Trace.h"
#include "sources/WorkAside.h"

namespace {

DateTimeC Local(int year, int month, int day, int hour, int minute, int second) {
    DateTimeC time;
    time.Set(year, month, day, hour, minute, second);
    return time;
}

const std::vector<std::string> kViewerRows = {
    "DELETE FROM RZEVNT",
    "INSERT INTO RZEVNT VALUES (1, '2016-03-04 05:06:07', 'HSES     +', 1, 'alpha', 'GUEST1')",
    "INSERT INTO RZEVNT VALUES (2, '2016-03-05 10:00:00', 'HESCGUEST+', 2, 'ALPHA', 'G2')",
    "INSERT INTO RZEVNT VALUES (3, '2016-03-06 12:00:00', '*SECGWPW!', 3, '  Beta\t ', '  pw  ')",
    "INSERT INTO RZEVNT VALUES (4, '2016-03-07 00:00:00', 'HCONCALLB', 4, 'gamma', NULL)",
    "INSERT INTO RZEVNT VALUES (5, NULL, 'QQQ+', 5, 'delta', 'x')",
    "INSERT INTO RZEVNT VALUES (6, '2016-03-08 00:00:00', 'GSESRM+', 6, 'Alpha.example', 'HOSTZ')",
    "INSERT INTO RZEVNT VALUES (7, '2016-03-09 08:00:00', 'HCON+', 7, 'epsilon', 'ignored')",
};

class TavoOdbcLogTest : public ServerDbDriverTest {
protected:
    void SetUp() override {
        ServerDbDriverTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        ASSERT_EQ(RunOn(dsn_, kViewerRows), "");
    }
    void TearDown() override {
        TavoOdbcLog::releaseEnvironment();
        // A slow view stands in for the table in some tests; the SQLite file outlives the test.
        if (!IsPostgres()) RunOn(dsn_, {"DROP VIEW IF EXISTS RZEVNT", "DROP TABLE IF EXISTS rzevnt_rows"});
        ServerDbDriverTest::TearDown();
    }

    // Connects the source as the log window does.
    void Connect(TavoOdbcLog& source) {
        SourceError error;
        DbConnectionC* connection = source.connect(dsn_.c_str(), user_.c_str(), password_.c_str(), error);
        ASSERT_NE(connection, nullptr) << error.English().CStr();
        source.setConnection(connection);
        ASSERT_TRUE(source.Init()) << source.lastError().CStr();
        ASSERT_TRUE(source.Read());
    }

    // The log's table behind a view whose query takes a second.
    void SlowTable() {
        ASSERT_EQ(RunOn(dsn_, {"ALTER TABLE RZEVNT RENAME TO rzevnt_rows",
                               "CREATE VIEW RZEVNT AS SELECT r.* FROM rzevnt_rows r CROSS JOIN pg_sleep(1)"}),
                  "");
    }

    // A data source of the test's schema through the proxy, with the fetch
    // settings; its sessions carry its name.
    void AddProxiedDsn(const std::string& name, const CancelDeafProxy& proxy, const char* settings) {
        std::map<std::string, std::string> pg = OdbcTestSources::PostgresSettings();
        OdbcTestSources::Get().AddDsn(name, "Driver=PostgreSQL\nServername=127.0.0.1\nPort=" +
                                                std::to_string(proxy.Port()) + "\nDatabase=" +
                                                pg["ORDO_PG_DATABASE"] + "\n" + settings +
                                                "ConnSettings=SET search_path TO " + Schema() +
                                                ";SET application_name TO '" + name + "'\n");
    }

    // How many sessions of that data source are in the state (a LIKE pattern).
    static std::string Sessions(const std::string& name, const char* state) {
        return OdbcTestSources::Psql("SELECT count(*) FROM pg_stat_activity WHERE application_name = '" + name +
                                     "' AND state LIKE '" + state + "'");
    }

    // The local addresses of the entries a walk with the filter returns, in order.
    static std::vector<std::string> Walk(TavoOdbcLog& source, const EntryFilter* filter) {
        std::vector<std::string> hosts;
        const LogEntry* entry = nullptr;
        for (bool more = source.firstMatching(&entry, filter); more; more = source.nextMatching(&entry))
            hosts.emplace_back(entry->local_addr.CStr());
        return hosts;
    }
};

TEST_P(TavoOdbcLogTest, FirstReadsEveryRow) {
    TavoOdbcLog source(1);
    Connect(source);
    EXPECT_EQ(source.EntryCount(), 0);
    const ExpectedEntry expected[] = {
        {"alpha", "Session started. Guest: GUEST1.", "GUEST1", "GUEST1", 1, 1, Local(2016, 3, 4, 5, 6, 7).GetTime()},
        {"ALPHA", "Guest: G2 added to role.", "G2", "G2", 3, 1, Local(2016, 3, 5, 10, 0, 0).GetTime()},
        {"Beta", "Gateway password rejected: pw.", "pw", "", 5, 2, Local(2016, 3, 6, 12, 0, 0).GetTime()},
        {"gamma", "Callback to number: .", "", "", 0, 1, Local(2016, 3, 7, 0, 0, 0).GetTime()},
        {"delta", "QQQ+", "x", "", -1, 0, 0},
        {"Alpha.example", "Remote Management started. Host: HOSTZ", "HOSTZ", "HOSTZ", 1, 4,
         Local(2016, 3, 8, 0, 0, 0).GetTime()},
        {"epsilon", "Host started.", "ignored", "", 0, 1, Local(2016, 3, 9, 8, 0, 0).GetTime()},
    };
    const std::vector<LogEntry> entries = Entries(source);
    ASSERT_EQ(entries.size(), std::size(expected));
    for (const ExpectedEntry& e : expected) {
        SCOPED_TRACE(e.local);
        auto found = std::find_if(entries.begin(), entries.end(),
                                  [&](const LogEntry& x) { return std::strcmp(x.local_addr.CStr(), e.local) == 0; });
        ASSERT_NE(found, entries.end());
        ExpectEntry(*found, e);
    }
}

TEST_P(TavoOdbcLogTest, FiltersEveryCriterionInMemory) {
    TavoOdbcLog source(1);
    Connect(source);
    const DateTimeC lower = Local(2016, 3, 5, 10, 0, 0);
    const DateTimeC upper = Local(2016, 3, 8, 0, 0, 0);
    EntryFilter gatewayAndConnection;
    gatewayAndConnection.addEventType(0);
    gatewayAndConnection.addEventType(5);
    EntryFilter sessions;
    sessions.addEventType(1);
    struct Case {
        const char* name;
        EntryFilter filter;
        std::vector<std::string> hosts;
    };
    const Case cases[] = {
        {"categories 0 and 5", gatewayAndConnection, {"Beta", "epsilon", "gamma"}},
        {"category 1", sessions, {"Alpha.example", "alpha"}},
        {"host ALPHA", EntryFilter(nullptr, "ALPHA"), {"ALPHA", "Alpha.example", "alpha"}},
        {"remote party", EntryFilter("g"), {"ALPHA", "alpha"}},
        {"event text", EntryFilter(nullptr, nullptr, "guest"), {"ALPHA", "alpha"}},
        {"strict dates", EntryFilter(nullptr, nullptr, nullptr, &upper, &lower), {"Beta", "gamma"}},
        {"applications", EntryFilter(nullptr, nullptr, nullptr, nullptr, nullptr, 0, 4), {"Alpha.example"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> hosts = Walk(source, &c.filter);
        std::sort(hosts.begin(), hosts.end());
        EXPECT_EQ(hosts, c.hosts);
    }
}

std::string Repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// Long texts keep their first 500 characters whole, and UTF-8 stays UTF-8.
TEST_P(TavoOdbcLogTest, LongTextsKeepTheirFirstCharactersWhole) {
    const std::string ae = "\xC3\xA4", euro = "\xE2\x82\xAC", smile = "\xF0\x9F\x98\x80";
    struct Case {
        std::string host;
        std::string description;  // SQL text
        std::string arg;          // as read
    };
    std::vector<Case> cases = {
        {"short", "'x" + Repeat(ae, 300) + "'", "x" + Repeat(ae, 300)},
        {"two bytes", "'x" + Repeat(ae, 600) + "'", "x" + Repeat(ae, 499)},
        {"three bytes", "'" + Repeat(euro, 600) + "'", Repeat(euro, 500)},
        {"four bytes, beyond the buffer", "'" + Repeat(smile, 600) + "'", Repeat(smile, 500)},
        // The buffer ends inside a character: still UTF-8.
        {"three bytes, beyond the buffer", "'" + Repeat(euro, 700) + "'", Repeat(euro, 500)},
        {Repeat(ae, 600), "'ascii " + Repeat("a", 600) + "'", "ascii " + Repeat("a", 494)},
    };
    // Bytes that are not UTF-8 count one character each, read as ISO 8859-1.
    if (!IsPostgres()) cases.push_back({"latin1", "CAST(X'" + Repeat("E4", 600) + "' AS TEXT)", Repeat(ae, 500)});
    std::vector<std::string> rows = {"DROP TABLE RZEVNT",
                                     "CREATE TABLE RZEVNT (ID integer, Created timestamp, EventType varchar(20), "
                                     "SerialNo integer, Host varchar(2000), Description varchar(3000))"};
    for (size_t i = 0; i < cases.size(); ++i)
        rows.push_back("INSERT INTO RZEVNT VALUES (" + std::to_string(i) + ", NULL, 'QQQ', 0, '" + cases[i].host +
                       "', " + cases[i].description + ")");
    ASSERT_EQ(RunOn(dsn_, rows), "");

    TavoOdbcLog source(1);
    Connect(source);
    const std::vector<LogEntry> entries = Entries(source);
    ASSERT_EQ(entries.size(), cases.size()) << source.lastError().CStr();
    for (const Case& c : cases) {
        const std::string host = c.host.size() > 500 * ae.size() ? Repeat(ae, 500) : c.host;
        SCOPED_TRACE(host.substr(0, 20));
        auto found = std::find_if(entries.begin(), entries.end(),
                                  [&](const LogEntry& x) { return x.local_addr.CStr() == host; });
        ASSERT_NE(found, entries.end());
        EXPECT_EQ(found->arg.CStr(), c.arg);
    }
}

// One byte that is not UTF-8 makes the whole text ISO 8859-1, wherever it
// lies, also beyond the bytes bound for the column: 500 of its characters
// are kept, not 500 sequences read byte by byte afterwards.
TEST_P(TavoOdbcLogTest, OneInvalidByteMakesTheWholeTextLatin1) {
    const std::string ae = "\xC3\xA4";
    struct Case {
        const char* name;
        std::string bytes;  // of Description, as the client reads them
        std::string arg;
    };
    const Case cases[] = {
        // Each "ä" is two bytes, each read as a character of its own: "Ã" and "¤".
        {"in the middle", Repeat(ae, 300) + "\xFF" + Repeat(ae, 100), Repeat("\xC3\x83\xC2\xA4", 250)},
        {"beyond the bound bytes", Repeat(ae, 1000) + "\xFF", Repeat("\xC3\x83\xC2\xA4", 250)},
        {"the last bound byte", Repeat(ae, 999) + "x\xFF", Repeat("\xC3\x83\xC2\xA4", 250)},
        {"none: UTF-8 beyond the bound bytes", Repeat(ae, 1100), Repeat(ae, 500)},
    };
    std::vector<std::string> rows = {"DELETE FROM RZEVNT"};
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::string description;
        if (IsPostgres()) {
            // A client of ISO 8859-1 reads each character of the server as one byte.
            description = "'" + Latin1ToUtf8(cases[i].bytes.data(), static_cast<int>(cases[i].bytes.size())) + "'";
        } else {
            description = "CAST(X'";
            for (unsigned char c : cases[i].bytes) description += TempFormat("%02X", c);
            description += "' AS TEXT)";
        }
        rows.push_back("INSERT INTO RZEVNT VALUES (" + std::to_string(i) + ", NULL, 'QQQ', 0, 'h" +
                       std::to_string(i) + "', " + description + ")");
    }
    ASSERT_EQ(RunOn(dsn_, rows), "");
    std::string reader = dsn_;
    if (IsPostgres()) {
        reader = dsn_ + "_latin1";
        OdbcTestSources::Get().AddDsn(reader, DsnBody(OdbcTestSources::Get().Source("postgres").dsn) +
                                                  "ConnSettings=SET search_path TO " + Schema() +
                                                  ";SET client_encoding TO 'LATIN1'\n");
    }
    TavoOdbcLog source(1);
    SourceError error;
    DbConnectionC* connection = source.connect(reader.c_str(), user_.c_str(), password_.c_str(), error);
    ASSERT_NE(connection, nullptr) << error.English().CStr();
    source.setConnection(connection);
    ASSERT_TRUE(source.Init() && source.Read());
    const std::vector<LogEntry> entries = Entries(source);
    ASSERT_EQ(entries.size(), std::size(cases)) << source.lastError().CStr();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        auto found = std::find_if(entries.begin(), entries.end(), [&](const LogEntry& x) {
            return x.local_addr.CStr() == "h" + std::to_string(i);
        });
        ASSERT_NE(found, entries.end());
        EXPECT_EQ(found->arg.CStr(), cases[i].arg);
    }
}

TEST_P(TavoOdbcLogTest, DroppedTableGivesTheQueryError) {
    TavoOdbcLog source(1);
    Connect(source);
    ASSERT_EQ(RunOn(dsn_, {"DROP TABLE RZEVNT"}), "");
    const std::string expected =
        std::string("Error reading Tavo log from database. Error code: Send request error . Error Message LAST ERROR\n") +
        (IsPostgres() ? "Init cursor error:Get cursor columns number:ERROR: relation \"rzevnt\" does not exist;\n"
                        "No query has been executed with that handle\n "
                      : "Execute query error:[SQLite]no such table: RZEVNT (1)\n ");
    const LogEntry* entry = reinterpret_cast<const LogEntry*>(1);
    EXPECT_FALSE(source.first(&entry));
    EXPECT_EQ(entry, nullptr);
    EXPECT_EQ(source.lastError().CStr(), expected);
    EntryFilter filter;
    entry = reinterpret_cast<LogEntry*>(1);
    EXPECT_FALSE(source.firstMatching(&entry, &filter));
    EXPECT_EQ(entry, nullptr);
    EXPECT_NE(strcasestr(source.lastError().CStr(), "rzevnt"), nullptr) << source.lastError().CStr();
}

// Enough rows for the read to check from inside: a machine with no memory
// left stops it as a table too large would, with no rows left.
TEST_P(TavoOdbcLogTest, AReadThatRunsShortOfMemoryStopsWithoutRows) {
    ASSERT_EQ(RunOn(dsn_, {"INSERT INTO RZEVNT WITH RECURSIVE n(g) AS (SELECT 8 UNION ALL SELECT g + 1 FROM n "
                           "WHERE g < 5007) SELECT g, NULL, 'HCON+', g, 'h', 'x' FROM n"}),
              "");
    TavoOdbcLog source(1);
    Connect(source);
    const LogEntry* entry = nullptr;
    ASSERT_TRUE(source.first(&entry));
    EXPECT_EQ(source.EntryCount(), 5007);

    source.setMemoryPlaces(memorytest::NothingLeft(::testing::TempDir()));
    EXPECT_FALSE(source.first(&entry));
    EXPECT_TRUE(source.readFailed());
    EXPECT_EQ(std::string(source.lastError().CStr()),
              "The log \"" + std::string(source.name().CStr()) + "\" does not fit in memory.");
    EXPECT_EQ(source.EntryCount(), 0);
}

// A query that runs a second before its first row: the read asks whether to
// go on all along, not only once rows come, and a stop asked meanwhile holds.
// A machine already short of memory (a reserve beyond what it has) does not
// refuse a query that takes little.
TEST_P(TavoOdbcLogTest, TheReadAsksToGoOnWhileTheQueryRuns) {
    if (!IsPostgres()) GTEST_SKIP() << "the query is slowed by the server's sleep";
    ASSERT_EQ(RunOn(dsn_, {"ALTER TABLE RZEVNT RENAME TO rzevnt_rows",
                           "CREATE VIEW RZEVNT AS SELECT r.* FROM rzevnt_rows r CROSS JOIN pg_sleep(1)"}),
              "");
    TavoOdbcLog source(1);
    Connect(source);
    source.setMemoryReserve(UINT64_MAX);
    int asked = 0;
    source.setKeepReading([&] { return ++asked > 0; });
    const LogEntry* entry = nullptr;
    ASSERT_TRUE(source.first(&entry)) << source.lastError().CStr();
    EXPECT_EQ(source.EntryCount(), static_cast<int>(kViewerRows.size()) - 1);
    EXPECT_GE(asked, 5) << "asked only once rows came";

    asked = 0;
    source.setKeepReading([&] { return ++asked < 3; });
    EXPECT_FALSE(source.first(&entry));
    EXPECT_STREQ(source.lastError().CStr(), "The read was stopped.");
    EXPECT_TRUE(source.readFailed());
    EXPECT_EQ(source.EntryCount(), 0);
}

// A query that would run for a minute before its first row: a stop asked
// meanwhile cancels it, and the read is asked to go on until the query is
// back, so that a window keeps answering.
TEST_P(TavoOdbcLogTest, AStopCancelsTheRunningQuery) {
    const std::string slow = IsPostgres() ? "pg_sleep(60)"
                                          : "(WITH RECURSIVE n(g) AS (SELECT 1 UNION ALL SELECT g + 1 FROM n "
                                            "WHERE g < 300000000) SELECT count(*) FROM n)";
    ASSERT_EQ(RunOn(dsn_, {"ALTER TABLE RZEVNT RENAME TO rzevnt_rows",
                           "CREATE VIEW RZEVNT AS SELECT r.* FROM rzevnt_rows r CROSS JOIN " + slow}),
              "");
    TavoOdbcLog source(1);
    Connect(source);
    using Clock = std::chrono::steady_clock;
    std::vector<Clock::time_point> asked;
    Clock::time_point stop{};
    source.setKeepReading([&] {
        asked.push_back(Clock::now());
        if (asked.size() == 5) stop = asked.back();  // some way into the query
        return stop == Clock::time_point{};
    });
    const LogEntry* entry = nullptr;
    EXPECT_FALSE(source.first(&entry));
    const Clock::time_point ended = Clock::now();
    EXPECT_STREQ(source.lastError().CStr(), "The read was stopped.");
    EXPECT_TRUE(source.readFailed());
    EXPECT_EQ(source.EntryCount(), 0);
    ASSERT_NE(stop, Clock::time_point{});
    // Within a second of the stop on a quiet machine, a few hundred
    // milliseconds between two asks; the bounds leave room for a loaded one.
    EXPECT_LT(ended - stop, std::chrono::seconds(10));
    for (size_t i = 1; i < asked.size(); ++i) EXPECT_LT(asked[i] - asked[i - 1], std::chrono::seconds(3)) << i;
}

// A stop whose cancel the server never answers (a proxy takes it): the query
// runs to its end on the server, and its connection is left to the cancel,
// holding no transaction and so no lock on the table, which another client
// may alter, also where the driver fetches through a cursor of the server,
// which it keeps in a transaction of its own; the next read logs in on
// another connection of the same login. Once the cancel is answered, the
// first connection closes and the cancel's thread ends.
TEST_P(TavoOdbcLogTest, AConnectionLeftToItsCancelGivesWayToAnother) {
    if (!IsPostgres()) GTEST_SKIP() << "a cancel of the SQLite driver is never held up by a server";
    std::map<std::string, std::string> pg = OdbcTestSources::PostgresSettings();
    SlowTable();
    const std::pair<const char*, const char*> fetches[] = {{"plain", ""},
                                                           {"cursor", "UseDeclareFetch=1\nFetch=100\n"}};
    for (const auto& [form, settings] : fetches) {
        SCOPED_TRACE(form);
        CancelDeafProxy proxy(pg["ORDO_PG_HOST"], std::stoi(pg["ORDO_PG_PORT"]));
        ASSERT_NE(proxy.Port(), 0);
        const std::string deaf = "deaf_" + std::string(form) + "_" + Schema();
        AddProxiedDsn(deaf, proxy, settings);
        const auto sessions = [&deaf](const char* state) { return Sessions(deaf, state); };
        const int before = WorkAside::Running();
        {
            TavoOdbcLog source(1);
            SourceError error;
            DbConnectionC* first = source.connect(deaf.c_str(), user_.c_str(), password_.c_str(), error);
            ASSERT_NE(first, nullptr) << error.English().CStr();
            source.setConnection(first);
            ASSERT_TRUE(source.Init() && source.Read());
            using Clock = std::chrono::steady_clock;
            const Clock::time_point start = Clock::now();
            source.setKeepReading([&] { return Clock::now() - start < std::chrono::milliseconds(300); });
            const LogEntry* entry = nullptr;
            EXPECT_FALSE(source.first(&entry));
            EXPECT_STREQ(source.lastError().CStr(), "The read was stopped.");
            ASSERT_TRUE(Eventually([&] { return proxy.Swallowed() > 0; })) << "no cancel came";
            // The query's thread ends a second later; the cancel's stays.
            EXPECT_TRUE(Eventually([&] { return WorkAside::Running() == before + 1; }, 30000));
            EXPECT_EQ(sessions("idle"), "1\n");
            EXPECT_EQ(RunOn(dsn_, {"SET lock_timeout = '5s'",
                                   "ALTER TABLE rzevnt_rows ADD COLUMN later_" + std::string(form) + " integer"}),
                      "");

            source.setKeepReading({});
            EXPECT_TRUE(source.first(&entry)) << source.lastError().CStr();
            EXPECT_EQ(source.EntryCount(), static_cast<int>(kViewerRows.size()) - 1);
            EXPECT_EQ(sessions("%"), "2\n");

            proxy.AnswerCancels();
            EXPECT_TRUE(Eventually([&] { return sessions("%") == "1\n"; }, 30000))
                << "the first connection stayed open";
            EXPECT_TRUE(Eventually([&] { return WorkAside::Running() == before; }, 30000))
                << "the cancel's thread stayed";
        }
        EXPECT_TRUE(Eventually([&] { return sessions("%") == "0\n"; }, 30000));
    }
}

// A stop whose cancel the server answers a while after the query is done
// there: within the wait in which the query's thread leaves the cursor to
// the cancel, whose thread then closes it, or after that wait, once the
// query's thread has closed it. Nothing crashes, no transaction is held once
// the cancel is back, and the next read on the connection has every row;
// both fetch settings.
TEST_P(TavoOdbcLogTest, ACancelAnsweredLateLeavesTheConnectionToTheNextRead) {
    if (!IsPostgres()) GTEST_SKIP() << "a cancel of the SQLite driver is never held up by a server";
    std::map<std::string, std::string> pg = OdbcTestSources::PostgresSettings();
    SlowTable();
    const std::pair<const char*, const char*> fetches[] = {{"plain", ""},
                                                           {"cursor", "UseDeclareFetch=1\nFetch=100\n"}};
    using namespace std::chrono_literals;
    for (const auto& [form, settings] : fetches) {
        for (const std::chrono::milliseconds answer : {200ms, 900ms, 1100ms, 3000ms}) {
            SCOPED_TRACE(std::string(form) + ", answered " + std::to_string(answer.count()) + " ms after the query");
            CancelDeafProxy proxy(pg["ORDO_PG_HOST"], std::stoi(pg["ORDO_PG_PORT"]));
            ASSERT_NE(proxy.Port(), 0);
            const std::string late = "late_" + std::string(form) + "_" + std::to_string(answer.count()) + "_" + Schema();
            AddProxiedDsn(late, proxy, settings);
            const auto sessions = [&late](const char* state) { return Sessions(late, state); };
            const int before = WorkAside::Running();
            TavoOdbcLog source(1);
            SourceError error;
            DbConnectionC* connection = source.connect(late.c_str(), user_.c_str(), password_.c_str(), error);
            ASSERT_NE(connection, nullptr) << error.English().CStr();
            source.setConnection(connection);
            ASSERT_TRUE(source.Init() && source.Read());
            using Clock = std::chrono::steady_clock;
            const Clock::time_point start = Clock::now();
            source.setKeepReading([&] { return Clock::now() - start < 300ms; });
            // Answered the while after the query is done on the server.
            std::thread answerer([&] {
                if (Eventually([&] { return proxy.Swallowed() > 0 && sessions("idle%") == "1\n"; }, 30000))
                    std::this_thread::sleep_for(answer);
                proxy.AnswerCancels();
            });
            const LogEntry* entry = nullptr;
            EXPECT_FALSE(source.first(&entry));
            EXPECT_STREQ(source.lastError().CStr(), "The read was stopped.");
            answerer.join();
            EXPECT_TRUE(Eventually([&] { return WorkAside::Running() == before; }, 30000))
                << "the query's or the cancel's thread stayed";
            EXPECT_EQ(sessions("idle in transaction%"), "0\n");
            EXPECT_EQ(RunOn(dsn_, {"SET lock_timeout = '5s'", "ALTER TABLE rzevnt_rows ADD COLUMN later_" +
                                                                  std::string(form) + "_" +
                                                                  std::to_string(answer.count()) + " integer"}),
                      "");

            source.setKeepReading({});
            EXPECT_TRUE(source.first(&entry)) << source.lastError().CStr();
            EXPECT_EQ(source.EntryCount(), static_cast<int>(kViewerRows.size()) - 1);
            EXPECT_EQ(sessions("%"), "1\n") << "the next read took another connection";
        }
    }
}

TEST_P(TavoOdbcLogTest, NamesUserAndDataSource) {
    TavoOdbcLog source(1);
    Connect(source);
    EXPECT_EQ(source.name().CStr(), "odbc://" + user_ + "@" + dsn_);
    SourceError error;
    DbConnectionC* again = source.connect(dsn_.c_str(), user_.c_str(), password_.c_str(), error);
    ASSERT_NE(again, nullptr) << error.English().CStr();
    source.setConnection(again);
    EXPECT_TRUE(source.Init());
    const LogEntry* entry = nullptr;
    EXPECT_TRUE(source.first(&entry));
}

TEST_P(TavoOdbcLogTest, WrongPasswordIsReportedWithoutIt) {
    if (!IsPostgres()) GTEST_SKIP() << "the SQLite driver takes any password";
    std::string trace;
    SetTraceWriter([&trace](std::string_view line) { trace += line; });
    DebugStreamC::Enable(1);
    SetDebugLevelMask(7, 0xffffffff);
    const std::string wrong = "Wr0ng-" + password_;
    TavoOdbcLog source(1);
    SourceError error;
    EXPECT_EQ(source.connect(dsn_.c_str(), user_.c_str(), wrong.c_str(), error), nullptr);
    EXPECT_FALSE(source.Init());
    EXPECT_STREQ(source.lastError().CStr(), "Not connected to Tavo Log database.");
    DebugStreamC::Enable(0);
    SetDebugLevelMask(0, TRACE_MASK_DEFAULT);
    SetTraceWriter(nullptr);

    const std::string text = error.English().CStr();
    EXPECT_EQ(text.rfind("Connection to database failed. Error message: ", 0), 0u) << text;
    EXPECT_NE(text.find("password authentication failed"), std::string::npos) << text;
    for (const std::string& secret : {wrong, password_}) {
        EXPECT_EQ(text.find(secret), std::string::npos);
        EXPECT_EQ(trace.find(secret), std::string::npos);
        EXPECT_EQ(std::string(source.name().CStr()).find(secret), std::string::npos);
    }
}

SERVERDB_INSTANTIATE_FOR_DRIVERS(TavoOdbcLogTest);

// A long table read on PostgreSQL while the server drops the reading
// connection: the walk has every row, or fails with the driver's message and
// holds none; never a part of them, and no crash.
// Long enough that a read takes a while on the test server.
constexpr int kRows = 200000;

class TavoOdbcLogLostConnectionTest : public TavoOdbcLogTest {
protected:
    void SetUp() override {
        TavoOdbcLogTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        ASSERT_EQ(RunOn(dsn_, {"DELETE FROM RZEVNT",
                               "INSERT INTO RZEVNT SELECT g, timestamp '2016-01-01' + g * interval '1 second', "
                               "'HCON+', g, 'host', 'row ' || g FROM generate_series(1, " +
                                   std::to_string(kRows) + ") g"}),
                  "");
    }

    // A data source like the test's whose connections carry a name of their
    // own; with a server cursor, every few rows are fetched from the server.
    std::string ReaderDsn(bool serverCursor) {
        const std::string name = dsn_ + (serverCursor ? "_cursor" : "_plain");
        static std::set<std::string> added;
        if (added.insert(name).second) {
            const std::string base = OdbcTestSources::Get().Source("postgres").dsn;
            OdbcTestSources::Get().AddDsn(name, DsnBody(base) + (serverCursor ? "UseDeclareFetch=1\nFetch=500\n" : "") +
                                                    "ConnSettings=SET search_path TO " + Schema() +
                                                    ";SET application_name TO '" + name + "'\n");
        }
        return name;
    }

    // Ends the server processes of the named connections, from outside this process.
    static void DropConnections(const std::string& name) {
        EXPECT_NE(OdbcTestSources::Psql("select pg_terminate_backend(pid) from pg_stat_activity where "
                                        "application_name = '" + name + "'"),
                  "failed");
    }
};

TEST_P(TavoOdbcLogLostConnectionTest, AReadIsWholeOrFailsWithoutRows) {
    int failed = 0;
    for (bool serverCursor : {false, true}) {
        for (int delayMs : {0, 20, 100, 300}) {
            SCOPED_TRACE(std::string(serverCursor ? "server cursor, " : "") + std::to_string(delayMs) + " ms");
            const std::string dsn = ReaderDsn(serverCursor);
            TavoOdbcLog source(1);
            SourceError error;
            DbConnectionC* connection = source.connect(dsn.c_str(), user_.c_str(), password_.c_str(), error);
            ASSERT_NE(connection, nullptr) << error.English().CStr();
            source.setConnection(connection);
            ASSERT_TRUE(source.Init() && source.Read());
            std::thread dropper([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
                DropConnections(dsn);
            });
            const LogEntry* entry = nullptr;
            const bool read = source.first(&entry);
            dropper.join();
            if (read) {
                EXPECT_EQ(source.EntryCount(), kRows);
                EXPECT_FALSE(source.readFailed());
                continue;
            }
            ++failed;
            EXPECT_EQ(entry, nullptr);
            EXPECT_EQ(source.EntryCount(), 0);
            EXPECT_TRUE(source.readFailed());
            EXPECT_EQ(std::string(source.lastError().CStr()).rfind("Error reading Tavo log from database.", 0), 0u)
                << source.lastError().CStr();
            // The next walk on the lost connection fails the same way.
            EXPECT_FALSE(source.first(&entry));
            EXPECT_EQ(source.EntryCount(), 0);
        }
    }
    EXPECT_GT(failed, 0) << "no read met the dropped connection";
}

INSTANTIATE_TEST_SUITE_P(Drivers, TavoOdbcLogLostConnectionTest, ::testing::Values("postgres"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// Connects the source to the server through the data source named dsn.
bool ConnectTo(PrivateServer& server, TavoOdbcLog& source, const std::string& dsn, SourceError& error) {
    DbConnectionC* connection = source.connect(dsn.c_str(), server.User().c_str(), server.Password().c_str(), error);
    if (connection == nullptr) return false;
    source.setConnection(connection);
    return true;
}

// One event row behind an RZEVNT view whose every query sleeps for seconds.
int CreateSleepingEvents(PrivateServer& server, int seconds) {
    return server.Psql("CREATE TABLE rows (ID integer, Created timestamp, EventType varchar(20), "
                       "SerialNo integer, Host varchar(100), Description varchar(1000)); "
                       "INSERT INTO rows VALUES (1, '2016-01-01', 'HCON+', 1, 'host', NULL); "
                       "CREATE VIEW RZEVNT AS SELECT r.* FROM rows r CROSS JOIN pg_sleep(" +
                       std::to_string(seconds) + ")");
}

// The server stops at several points of a long read: the walk has every row,
// or fails with the driver's message and holds none. The driver's plain mode
// only: with a server cursor the driver itself now and then crashes inside the
// fetch that meets the stopped server; a dropped connection covers that mode.
TEST(TavoOdbcLogPrivateServer, AServerStoppedDuringAReadLeavesNoPartOfIt) {
    ODBC_REQUIRE_SOURCE(OdbcTestSources::Get().Source("postgres"));
    if (getuid() != 0) GTEST_SKIP() << "making a server of its own needs root";
    PrivateServer server;
    ASSERT_TRUE(server.Running()) << "scripts/test-postgres could not make a server: " << server.Why();
    ASSERT_EQ(server.Psql("CREATE TABLE RZEVNT (ID integer, Created timestamp, EventType varchar(20), "
                          "SerialNo integer, Host varchar(100), Description varchar(1000)); "
                          "INSERT INTO RZEVNT SELECT g, timestamp '2016-01-01' + g * interval '1 second', 'HCON+', g, "
                          "'host', 'row ' || g FROM generate_series(1, " +
                          std::to_string(kRows) + ") g"),
              0);
    int failed = 0;
    const std::string dsn = "private_pg_plain";
    OdbcTestSources::Get().AddDsn(dsn, server.DsnBody());
    for (int delayMs : {0, 50, 100, 200}) {
        SCOPED_TRACE(std::to_string(delayMs) + " ms");
        TavoOdbcLog source(1);
        SourceError error;
        ASSERT_TRUE(ConnectTo(server, source, dsn, error)) << error.English().CStr();
        ASSERT_TRUE(source.Init() && source.Read());
        std::thread stopper([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            server.Stop();
        });
        const LogEntry* entry = nullptr;
        const bool read = source.first(&entry);
        stopper.join();
        failed += !read;
        EXPECT_EQ(source.EntryCount(), read ? kRows : 0) << source.lastError().CStr();
        EXPECT_EQ(source.readFailed(), !read);
        EXPECT_FALSE(source.first(&entry));
        EXPECT_EQ(source.EntryCount(), 0);
        server.Start();
    }
    EXPECT_GT(failed, 0) << "no read met the stopped server";
    TavoOdbcLog::releaseEnvironment();
}

// A stop while the server takes no cancel (its postmaster halted) ends the
// read at once; the query runs on by itself, and the source's connection is
// not used until the query has ended, once the server answers again.
TEST(TavoOdbcLogPrivateServer, AStopThatTheServerDoesNotAnswerLeavesTheQueryRunning) {
    ODBC_REQUIRE_SOURCE(OdbcTestSources::Get().Source("postgres"));
    if (getuid() != 0) GTEST_SKIP() << "making a server of its own needs root";
    PrivateServer server;
    ASSERT_TRUE(server.Running()) << "scripts/test-postgres could not make a server: " << server.Why();
    ASSERT_EQ(CreateSleepingEvents(server, 30), 0);
    const std::string dsn = "private_pg_halted";
    OdbcTestSources::Get().AddDsn(dsn, server.DsnBody());
    const int before = WorkAside::Running();
    {
        TavoOdbcLog source(1);
        SourceError error;
        ASSERT_TRUE(ConnectTo(server, source, dsn, error)) << error.English().CStr();
        ASSERT_TRUE(source.Init() && source.Read());
        using Clock = std::chrono::steady_clock;
        const Clock::time_point start = Clock::now();
        source.setKeepReading([&] { return Clock::now() - start < std::chrono::milliseconds(800); });
        // Resumed after 20 s in any case, so that a read that waits for its cancel still ends.
        std::promise<void> checked;
        std::thread halter([&server, done = checked.get_future()] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            server.Halt();
            done.wait_for(std::chrono::seconds(20));
            server.Resume();
        });
        const LogEntry* entry = nullptr;
        const bool read = source.first(&entry);
        const Clock::duration took = Clock::now() - start;
        EXPECT_FALSE(read);
        EXPECT_STREQ(source.lastError().CStr(), "The read was stopped.");
        EXPECT_LT(took, std::chrono::seconds(10)) << "the read waited for its query or its cancel";
        EXPECT_GT(WorkAside::Running(), before) << "the query and its cancel were not left running";
        EXPECT_STREQ(source.name().CStr(), ("odbc://" + server.settings["ORDO_PG_USER"] + "@" + dsn).c_str());
        EXPECT_FALSE(source.first(&entry));
        EXPECT_STREQ(source.lastError().CStr(), "Not connected to Tavo Log database.");
        EXPECT_FALSE(source.Init());
        checked.set_value();
        halter.join();
        for (int i = 0; i < 600 && WorkAside::Running() != before; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(WorkAside::Running(), before) << "the query left running never ended";
        EXPECT_TRUE(source.Init()) << "the connection is not free again";
    }
    TavoOdbcLog::releaseEnvironment();
}

// A query left running by a stop whose cancel gets no answer runs to its end
// on the server; the source's next read takes the connection only once the
// query's end (its rollback) is done with it. The read here asks for nothing
// else in between: under ThreadSanitizer a read that took it earlier shows
// as a race on the connection with that rollback.
TEST(TavoOdbcLogPrivateServer, TheConnectionIsFreeAgainOnlyOnceTheQueryLeftRunningHasEnded) {
    ODBC_REQUIRE_SOURCE(OdbcTestSources::Get().Source("postgres"));
    if (getuid() != 0) GTEST_SKIP() << "making a server of its own needs root";
    PrivateServer server;
    ASSERT_TRUE(server.Running()) << "scripts/test-postgres could not make a server: " << server.Why();
    ASSERT_EQ(CreateSleepingEvents(server, 1), 0);
    const std::string dsn = "private_pg_left";
    OdbcTestSources::Get().AddDsn(dsn, server.DsnBody());
    {
        TavoOdbcLog source(1);
        SourceError error;
        ASSERT_TRUE(ConnectTo(server, source, dsn, error)) << error.English().CStr();
        ASSERT_TRUE(source.Init() && source.Read());
        using Clock = std::chrono::steady_clock;
        const Clock::time_point start = Clock::now();
        source.setKeepReading([&] { return Clock::now() - start < std::chrono::milliseconds(600); });
        // Resumed once the query has run to its end: the cancel then finds nothing to cancel.
        std::thread halter([&server] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            server.Halt();
            std::this_thread::sleep_for(std::chrono::milliseconds(2700));
            server.Resume();
        });
        const LogEntry* entry = nullptr;
        EXPECT_FALSE(source.first(&entry));
        EXPECT_STREQ(source.lastError().CStr(), "The read was stopped.");
        source.setKeepReading({});
        // Asked without a pause, so that a read the connection is handed to
        // too early starts while the query's end still runs.
        bool read = false;
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(30);
        while (!read && Clock::now() < deadline) {
            read = source.first(&entry);
            std::this_thread::yield();
        }
        halter.join();
        EXPECT_TRUE(read) << source.lastError().CStr();
        EXPECT_EQ(source.EntryCount(), 1);
    }
    TavoOdbcLog::releaseEnvironment();
}

// A login to a server that does not answer (its postmaster halted) asks all
// the while whether to go on: a stop ends it within a moment, and without one
// it ends with the driver's message once the login time-out has passed. A
// login left running ends by itself.
TEST(TavoOdbcLogPrivateServer, ALoginTheServerDoesNotAnswerEndsAtAStopOrItsTimeOut) {
    ODBC_REQUIRE_SOURCE(OdbcTestSources::Get().Source("postgres"));
    if (getuid() != 0) GTEST_SKIP() << "making a server of its own needs root";
    PrivateServer server;
    ASSERT_TRUE(server.Running()) << "scripts/test-postgres could not make a server: " << server.Why();
    const std::string dsn = "private_pg_login";
    OdbcTestSources::Get().AddDsn(dsn, server.DsnBody());
    const int before = WorkAside::Running();
    server.Halt();
    // Resumed in any case, so that a login that waits for the server still ends.
    std::promise<void> checked;
    std::thread resumer([&server, done = checked.get_future()] {
        done.wait_for(std::chrono::seconds(60));
        server.Resume();
    });
    using Clock = std::chrono::steady_clock;
    struct Case {
        const char* name;
        std::chrono::milliseconds stopAfter;
        std::chrono::seconds least, most;  // the most only catches a hang
        const char* error;
    };
    const Case cases[] = {
        {"stopped", std::chrono::milliseconds(500), std::chrono::seconds(0), std::chrono::seconds(10),
         "The read was stopped."},
        {"not stopped", std::chrono::milliseconds::max(), std::chrono::seconds(9), std::chrono::seconds(40),
         "Connection to database failed. Error message: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TavoOdbcLog source(1);
        int asked = 0;
        const Clock::time_point start = Clock::now();
        source.setKeepReading([&] {
            ++asked;
            return c.stopAfter == std::chrono::milliseconds::max() || Clock::now() - start < c.stopAfter;
        });
        SourceError error;
        EXPECT_FALSE(ConnectTo(server, source, dsn, error));
        const Clock::duration took = Clock::now() - start;
        EXPECT_GE(took, c.least);
        EXPECT_LT(took, c.most);
        EXPECT_EQ(std::string(error.English().CStr()).rfind(c.error, 0), 0u) << error.English().CStr();
        EXPECT_GE(asked, 5) << "not asked while the login waited";
    }
    checked.set_value();
    resumer.join();
    for (int i = 0; i < 600 && WorkAside::Running() != before; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(WorkAside::Running(), before) << "the login left running never ended";
    {
        TavoOdbcLog source(1);
        SourceError error;
        EXPECT_TRUE(ConnectTo(server, source, dsn, error)) << error.English().CStr();
    }
    TavoOdbcLog::releaseEnvironment();
}

// Ten sources hold the ten connections of the pool: the next one asks to go
// on while it waits a while for one of them, then says that it got none.
// Once one comes free it connects.
TEST(TavoOdbcLogSource, ASourceThatGetsNoConnectionOfThePoolSaysSo) {
    const OdbcTestSource& sqlite = OdbcTestSources::Get().Source("sqlite");
    ODBC_REQUIRE_SOURCE(sqlite);
    // Ready once the test is over, whichever way it ends.
    std::promise<void> over;
    std::thread([ended = over.get_future()] {
        if (ended.wait_for(std::chrono::seconds(120)) == std::future_status::ready) return;
        fprintf(stderr, "watchdog: the source waited for a connection for good\n");
        std::_Exit(1);
    }).detach();
    {
        std::vector<std::unique_ptr<TavoOdbcLog>> holding;
        SourceError error;
        for (int i = 0; i < ODBCEnvironmentC::kMaxConnections; ++i) {
            holding.push_back(std::make_unique<TavoOdbcLog>(1));
            ASSERT_NE(holding.back()->connect(sqlite.dsn.c_str(), "", "", error), nullptr) << error.English().CStr();
        }
        TavoOdbcLog late(1);
        int asked = 0;
        late.setKeepReading([&] { return ++asked > 0; });
        EXPECT_EQ(late.connect(sqlite.dsn.c_str(), "", "", error), nullptr);
        EXPECT_STREQ(error.English().CStr(),
                     "Connection to database failed. All 10 database connections are in use.");
        EXPECT_GE(asked, 5) << "not asked while the source waited";
        holding.pop_back();
        EXPECT_NE(late.connect(sqlite.dsn.c_str(), "", "", error), nullptr) << error.English().CStr();
    }
    TavoOdbcLog::releaseEnvironment();
}

TEST(TavoOdbcLogSource, InitWithoutConnection) {
    TavoOdbcLog source(1);
    EXPECT_FALSE(source.Init());
    EXPECT_STREQ(source.lastError().CStr(), "Not connected to Tavo Log database.");
    EXPECT_STREQ(source.name().CStr(), "odbc://");
}

// The query may only narrow what the filter would accept anyway.
TEST(TavoOdbcLogSource, RequestSelectsASupersetOfTheFilter) {
    const DateTimeC lower = Local(2016, 3, 5, 10, 0, 0);
    const DateTimeC upper = Local(2016, 3, 8, 0, 0, 0);
    struct Case {
        std::vector<int32_t> categories;
        int32_t mask;
    };
    const Case cases[] = {
        {{}, 0}, {{0, 1}, 3}, {{2, 4}, 20}, {{0, 5}, 0}, {{3}, 0}, {{1, -1}, 0}, {{0, 1, 2, 3, 4, 5}, 0},
    };
    for (const Case& c : cases) {
        EntryFilter filter("remote", "host", "event", &upper, &lower, 1, 2);
        for (int32_t category : c.categories) filter.addEventType(category);
        const DbRequestC request = TavoOdbcLog::buildConditions(&filter);
        EXPECT_EQ(request.GetCategoryMask(), c.mask) << c.categories.size();
        EXPECT_EQ(request.GetApplicationMask(), 7);
        EXPECT_EQ(request.GetHost(), nullptr);
        EXPECT_EQ(request.GetEventType(), nullptr);
        EXPECT_EQ(request.GetDescriptionPattern(), nullptr);
        EXPECT_EQ(request.GetMaxAgeDays(), -1);
        ASSERT_NE(request.GetCreatedAfter(), nullptr);
        ASSERT_NE(request.GetCreatedBefore(), nullptr);
        EXPECT_LE(request.GetCreatedAfter()->GetTime(), lower.GetTime());
        EXPECT_GE(request.GetCreatedBefore()->GetTime(), upper.GetTime());
    }
    const DbRequestC all = TavoOdbcLog::buildConditions(nullptr);
    EXPECT_EQ(all.GetCreatedAfter(), nullptr);
    EXPECT_EQ(all.GetCategoryMask(), 0);
}

// The query's category prefixes hold for every code the source can find,
// except in the categories it never narrows.
TEST(TavoOdbcLogSource, CodesOfNarrowedCategoriesHaveTheirPrefix) {
    const char* const prefixes[] = {"CON", "SES", "ACT", "SEC", "CFG", "GW"};
    for (const EventDef* row = EventDefTable; row->englishText != nullptr; ++row) {
        if (std::strchr(row->code, ' ') != nullptr || row->category == 3 || row->category == 5) continue;
        const char* prefix = prefixes[row->category];
        EXPECT_EQ(std::strncmp(row->code + 1, prefix, std::strlen(prefix)), 0) << row->code;
    }
}

}  // namespace
