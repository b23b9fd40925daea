// The ODBC log source on the SQLite ODBC driver and on PostgreSQL, over a
// viewer table of its own in RZEVNT.

#include "sources/TavoOdbcLog.h"

#include "ExpectedEntry.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ServerDbDriverTest.h"
#include "foundation/Trace.h"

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
        ServerDbDriverTest::TearDown();
    }

    // Connects the source as the log window does.
    void Connect(TavoOdbcLog& source) {
        StringC error;
        DbConnectionC* connection = source.connect(dsn_.c_str(), user_.c_str(), password_.c_str(), error);
        ASSERT_NE(connection, nullptr) << error.CStr();
        source.setConnection(connection);
        ASSERT_TRUE(source.Init()) << source.lastError().CStr();
        ASSERT_TRUE(source.Read());
    }

    // The local addresses of the entries a walk with the filter returns, in order.
    static std::vector<std::string> Walk(TavoOdbcLog& source, const EntryFilter* filter) {
        std::vector<std::string> hosts;
        LogEntry* entry = nullptr;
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

TEST_P(TavoOdbcLogTest, DroppedTableGivesTheQueryError) {
    TavoOdbcLog source(1);
    Connect(source);
    ASSERT_EQ(RunOn(dsn_, {"DROP TABLE RZEVNT"}), "");
    const std::string expected =
        std::string("Error reading Tavo log from database. Error code: Send request error . Error Message LAST ERROR\n") +
        (IsPostgres() ? "Init cursor error:Get cursor columns number:ERROR: relation \"rzevnt\" does not exist;\n"
                        "No query has been executed with that handle\n "
                      : "Execute query error:[SQLite]no such table: RZEVNT (1)\n ");
    LogEntry* entry = reinterpret_cast<LogEntry*>(1);
    EXPECT_FALSE(source.first(&entry));
    EXPECT_EQ(entry, nullptr);
    EXPECT_EQ(source.lastError().CStr(), expected);
    EntryFilter filter;
    entry = reinterpret_cast<LogEntry*>(1);
    EXPECT_FALSE(source.firstMatching(&entry, &filter));
    EXPECT_EQ(entry, nullptr);
    EXPECT_NE(strcasestr(source.lastError().CStr(), "rzevnt"), nullptr) << source.lastError().CStr();
}

TEST_P(TavoOdbcLogTest, NamesUserAndDataSource) {
    TavoOdbcLog source(1);
    Connect(source);
    EXPECT_EQ(source.name().CStr(), "odbc://" + user_ + "@" + dsn_);
    StringC error;
    DbConnectionC* again = source.connect(dsn_.c_str(), user_.c_str(), password_.c_str(), error);
    ASSERT_NE(again, nullptr) << error.CStr();
    source.setConnection(again);
    EXPECT_TRUE(source.Init());
    LogEntry* entry = nullptr;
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
    StringC error;
    EXPECT_EQ(source.connect(dsn_.c_str(), user_.c_str(), wrong.c_str(), error), nullptr);
    EXPECT_FALSE(source.Init());
    EXPECT_STREQ(source.lastError().CStr(), "Not connected to Tavo Log database.");
    DebugStreamC::Enable(0);
    SetDebugLevelMask(0, TRACE_MASK_DEFAULT);
    SetTraceWriter(nullptr);

    const std::string text = error.CStr();
    EXPECT_EQ(text.rfind("Connection to database failed. Error message: ", 0), 0u) << text;
    EXPECT_NE(text.find("password authentication failed"), std::string::npos) << text;
    for (const std::string& secret : {wrong, password_}) {
        EXPECT_EQ(text.find(secret), std::string::npos);
        EXPECT_EQ(trace.find(secret), std::string::npos);
        EXPECT_EQ(std::string(source.name().CStr()).find(secret), std::string::npos);
    }
}

SERVERDB_INSTANTIATE_FOR_DRIVERS(TavoOdbcLogTest);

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
