/*
 * Reads the version row of database files without a lasting connection, compares versions, and
 * sends 64-bit numbers through formatted SQL. A failed read has two kinds, told apart by the busy
 * flag: a locked file, which may be tried again, and a file with no usable version. The version
 * keeps its starting value of -1 wherever nothing was read, and the comparison ranks that below
 * 0.0.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <fstream>
#include <string>

#include "ParamsTestDb.h"
#include "params/SQLiteDbC.h"
#include "params/SQLiteTableC.h"

using namespace paramstest;

namespace {

constexpr char kVersionTable[] = "CREATE TABLE SQLiteDbVersionT (ver_maj INTEGER, ver_min INTEGER);";

}  // namespace

TEST(SQLiteDbCVersion, ReadsTheFirstVersionRow) {
    struct Case {
        const char* name;
        std::string sql;  // empty: no file
        bool read;
        int major, minor;  // starting from (-1, -1)
    };
    // Only the first row counts. A NULL minor still makes the read succeed and leaves -1 in place,
    // while numbers stored as text are converted.
    const Case cases[] = {
        {"two rows", std::string(kVersionTable) + "INSERT INTO SQLiteDbVersionT VALUES (3, 7), (9, 9);", true, 3, 7},
        {"null minor", std::string(kVersionTable) + "INSERT INTO SQLiteDbVersionT VALUES (2, NULL);", true, 2, -1},
        {"text values", std::string(kVersionTable) + "INSERT INTO SQLiteDbVersionT VALUES ('4', '12');", true, 4, 12},
        {"no row", kVersionTable, false, -1, -1},
        {"no table", "CREATE TABLE other (x INTEGER);", false, -1, -1},
        {"no file", "", false, -1, -1},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const std::string path = dir.File(std::string(c.name) + ".db");
        if (!c.sql.empty()) {
            ASSERT_EQ(RunSql(path, c.sql), "") << c.name;
        }
        DbVersion version;
        // Starts as true, so the check below shows that the call itself clears the flag, on
        // success and on failures that are not locks.
        bool busy = true;
        EXPECT_EQ(SQLiteDbC::readVersion(path.c_str(), version, &busy), c.read) << c.name;
        EXPECT_FALSE(busy) << c.name;
        EXPECT_EQ(version.major, c.major) << c.name;
        EXPECT_EQ(version.minor, c.minor) << c.name;
        EXPECT_EQ(Exists(path), !c.sql.empty()) << c.name;  // never creates the file
    }

    const std::string old = dir.File("old.db");
    // The file exists but starts with the header text of an older format, which SQLite 3 does not
    // accept as a database, so the read has to fail.
    std::ofstream(old, std::ios::binary) << "** This file contains an SQLite 2.1 database **" << std::string(100, '\0');
    DbVersion version;
    EXPECT_FALSE(SQLiteDbC::readVersion(old.c_str(), version));
}

TEST(SQLiteDbCVersion, LockedFileIsBusyAfterTheTimeOut) {
    TempDir dir;
    const std::string path = dir.File("locked.db");
    ASSERT_EQ(RunSql(path, std::string(kVersionTable) + "INSERT INTO SQLiteDbVersionT VALUES (1, 0);"), "");
    // The exclusive lock belongs to a separate connection and keeps readers out until it is
    // released below.
    FileLock lock(path);

    DbVersion version;
    bool busy = false;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(SQLiteDbC::readVersion(path.c_str(), version, &busy, 300));
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(busy);
    // The time-out is 300 ms. The lower bound of 250 allows for coarse timing but still proves
    // that the call waited, and the upper one leaves room for a slow machine.
    EXPECT_GE(waited, std::chrono::milliseconds(250));
    EXPECT_LT(waited, std::chrono::milliseconds(1500));
    EXPECT_EQ(version.major, -1);

    lock.Unlock();
    EXPECT_TRUE(SQLiteDbC::readVersion(path.c_str(), version, &busy, 300));
    // The flag was still true from the failed call, so a successful read must reset it.
    EXPECT_FALSE(busy);
    EXPECT_EQ(version.major, 1);
    EXPECT_EQ(version.minor, 0);
}

TEST(SQLiteDbCVersion, NewerComparesMajorThenMinor) {
    struct Case {
        DbVersion a, b;
        bool newer;
    };
    // The comparison is strict, so equal versions are not newer. The major number decides first:
    // 1.9 is not newer than 2.0 although its minor is larger.
    const Case cases[] = {
        {{1, 3}, {1, 2}, true},   {{2, 0}, {1, 9}, true},   {{1, 3}, {1, 3}, false},
        {{1, 1}, {1, 3}, false},  {{1, 9}, {2, 0}, false},  {{0, 0}, {-1, -1}, true},
        {{-1, -1}, {-1, -1}, false}, {{-1, -1}, {0, 0}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SQLiteDbC::compareVersion(c.a, c.b), c.newer)
            << c.a.major << "." << c.a.minor << " vs " << c.b.major << "." << c.b.minor;
    }
}

// time_t values go through %lld whole; %d would keep only their low 32 bits.
TEST(SQLiteDbCInt64, LongLongValuesAreBoundWhole) {
    TempDir dir;
    const std::string path = dir.File("wide.db");
    ASSERT_EQ(RunSql(path, "CREATE TABLE t (id INTEGER PRIMARY KEY, n INTEGER, label TEXT);"), "");
    SQLiteDbC db;
    ASSERT_TRUE(db.Open(path.c_str(), 100));
    SQLiteTableC table;
    // The first value has 5 in its low 32 bits, so a cut to int would store 5. The others are both
    // ends of the 64-bit range and a negative number.
    const long long values[] = {(1LL << 40) + 5, LLONG_MIN, LLONG_MAX, -1};
    for (long long value : values) {
        ASSERT_TRUE(db.GetTablePrintf(&table, "INSERT INTO t (n, label) VALUES (%lld, %Q)", value, "it's")) << value;
    }
    for (long long value : values) {
        // Asking for the storage type shows that the number was stored as an integer and not as
        // text or a rounded real.
        ASSERT_TRUE(db.GetTablePrintf(&table, "SELECT typeof(n), n, label FROM t WHERE n = %lld", value));
        ASSERT_EQ(table.Rows(), 1) << value;
        EXPECT_STREQ(table.Text(0, 0), "integer");
        EXPECT_EQ(std::stoll(table.Text(0, 1)), value);
        EXPECT_STREQ(table.Text(0, 2), "it's");
    }
    // The formatted road (a conversion inside a literal cannot be bound) keeps 64 bits too.
    ASSERT_TRUE(db.GetTablePrintf(&table, "SELECT %lld + 0 WHERE 'x%q' <> 'b'", (1LL << 40) + 5, "y"));
    ASSERT_EQ(table.Rows(), 1);
    EXPECT_STREQ(table.Text(0, 0), "1099511627781");
}
