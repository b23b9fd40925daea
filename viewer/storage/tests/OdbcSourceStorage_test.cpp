// The ODBC log source behind both storages, on the SQLite ODBC driver and on
// PostgreSQL: the rows each storage hands out are the rows the filter accepts.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "dbaccess/serverdb/tests/ServerDbDriverTest.h"
#include "sources/EntryFilter.h"
#include "sources/TavoOdbcLog.h"
#include "storage/MemoryStorage.h"
#include "storage/SQLiteStorage.h"

namespace {

// Rows without a date, which count as time 0, among dated ones.
const std::vector<std::string> kRows = {
    "DELETE FROM RZEVNT",
    "INSERT INTO RZEVNT VALUES (1, '2016-03-04 05:06:07', 'HCON+', 1, 'dated1', 'a')",
    "INSERT INTO RZEVNT VALUES (2, NULL, 'HSES+', 2, 'undated2', 'b')",
    "INSERT INTO RZEVNT VALUES (3, '2016-03-06 12:00:00', 'HCON+', 3, 'dated3', 'c')",
    "INSERT INTO RZEVNT VALUES (4, NULL, 'HCON+', 4, 'undated4', NULL)",
    "INSERT INTO RZEVNT VALUES (5, '2016-03-09 08:00:00', 'HSES+', 5, 'dated5', 'e')",
};

// Midnight at the start of the day. No row lies exactly on one of the bounds, so the expected
// hosts do not depend on whether a bound is inclusive.
DateTimeC Local(int year, int month, int day) {
    DateTimeC time;
    time.Set(year, month, day, 0, 0, 0);
    return time;
}

using Hosts = std::vector<std::string>;

class OdbcSourceStorageTest : public ServerDbDriverTest {
protected:
    void SetUp() override {
        ServerDbDriverTest::SetUp();
        // A failed or skipped base SetUp() merely returns, so without this check the code below
        // would go on with a database that is not ready.
        if (HasFatalFailure() || IsSkipped()) return;
        ASSERT_EQ(RunOn(dsn_, kRows), "");
        source = std::make_unique<TavoOdbcLog>(1);
        SourceError error;
        DbConnectionC* connection = source->connect(dsn_.c_str(), user_.c_str(), password_.c_str(), error);
        ASSERT_NE(connection, nullptr) << error.English().CStr();
        // Init() and Read() work on this connection, so it has to be handed over first.
        source->setConnection(connection);
        ASSERT_TRUE(source->Init() && source->Read()) << source->lastError().CStr();
    }
    void TearDown() override {
        // The source goes first: ODBC wants connections freed before the environment they belong
        // to.
        source.reset();
        TavoOdbcLog::releaseEnvironment();
        ServerDbDriverTest::TearDown();
    }

    // The hosts of every row that the filter accepts, sorted.
    Hosts Accepted(const EntryFilter& filter) {
        Hosts hosts;
        const LogEntry* entry = nullptr;
        // The walk is given no filter and match() is applied here, row by row. That makes the
        // result a reference for the storages, which do their own filtering.
        for (bool more = source->first(&entry); more; more = source->nextMatching(&entry))
            if (EntryFilter::match(*entry, &filter)) hosts.emplace_back(entry->local_addr.CStr());
        std::sort(hosts.begin(), hosts.end());
        return hosts;
    }

    Hosts Stored(EntryStorage& storage, const EntryFilter& filter) {
        // EXPECT and not ASSERT, because a fatal assertion returns no value and would not compile
        // in a function that returns Hosts.
        EXPECT_TRUE(storage.init());
        EXPECT_TRUE(storage.RegisterSource(source.get()));
        Hosts hosts;
        StringC name;
        for (const LogEntry* entry = storage.query(filter, name); entry; entry = storage.next(name))
            hosts.emplace_back(entry->local_addr.CStr());
        // Sorted like the reference, so a storage may hand out its rows in another order.
        std::sort(hosts.begin(), hosts.end());
        return hosts;
    }

    std::unique_ptr<TavoOdbcLog> source;
};

TEST_P(OdbcSourceStorageTest, BothStoragesKeepWhatTheFilterAccepts) {
    // Rows without a date count as time 0, the start of 1970. The bound early therefore shuts them
    // out, while before1970 lets them in.
    const DateTimeC early = Local(2016, 3, 5), late = Local(2016, 3, 8), before1970 = Local(1969, 6, 1);
    struct Case {
        const char* name;
        // The fourth constructor argument is the upper time bound and the fifth the lower one; the
        // three before them stay null here.
        EntryFilter filter;
        Hosts expected;
    };
    const Case cases[] = {
        {"no bounds", EntryFilter(), {"dated1", "dated3", "dated5", "undated2", "undated4"}},
        {"upper bound",
         EntryFilter(nullptr, nullptr, nullptr, &late, nullptr),
         {"dated1", "dated3", "undated2", "undated4"}},
        {"lower bound", EntryFilter(nullptr, nullptr, nullptr, nullptr, &early), {"dated3", "dated5"}},
        {"both bounds", EntryFilter(nullptr, nullptr, nullptr, &late, &early), {"dated3"}},
        {"lower bound before the rows without a date", EntryFilter(nullptr, nullptr, nullptr, &late, &before1970),
         {"dated1", "dated3", "undated2", "undated4"}},
    };
    // One source serves three walks per case, so each walk has to begin again at the first row.
    // The storages are new for each case and hold nothing from the one before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Accepted(c.filter), c.expected);
        MemoryStorage memory;
        EXPECT_EQ(Stored(memory, c.filter), c.expected);
        SQLiteStorage sqlite;
        EXPECT_EQ(Stored(sqlite, c.filter), c.expected);
    }
}

// googletest runs a TEST_P body once per supplied parameter, and this line supplies the drivers.
SERVERDB_INSTANTIATE_FOR_DRIVERS(OdbcSourceStorageTest);

}  // namespace
