/*
 * Checks how a single result row turns SQLite's storage classes into integers and texts, using one
 * untyped column that holds a value of each awkward sort. The fixture opens the database, and the
 * tests collect what the ForEachRow callback reads, in id order, to compare it with a whole list.
 * The last test covers the loop itself: stopping early, releasing the file and failing before the
 * first row.
 */
#include "params/SQLiteRowC.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ParamsTestDb.h"
#include "params/SQLiteDbC.h"
#include "params/SQLiteTableC.h"

using namespace paramstest;

namespace {

class SQLiteRowCTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Row order matters, since the expected lists below go by position. 4294967301 is 2^32 +
        // 5, too wide for an int, and x'3432' is a blob holding the bytes of "42".
        path = dir.File("rows.db");
        // v has no declared type: every value keeps its own storage class.
        ASSERT_EQ(RunSql(path, "CREATE TABLE t (id INTEGER PRIMARY KEY, v);"
                               "INSERT INTO t (v) VALUES (7), (-3), (4294967301), (5.0), (5.7), ('12abc'), ('x'),"
                               " (NULL), (x'3432'), (-9223372036854775808);"),
                  "");
        ASSERT_TRUE(db.Open(path.c_str(), 100));
    }
    TempDir dir;
    std::string path;
    SQLiteDbC db;
};

}  // namespace

// Int gives what atoi gives on the text the table holds, without making integers texts.
TEST_F(SQLiteRowCTest, IntReadsAsAtoiOnTheText) {
    SQLiteTableC table;
    ASSERT_TRUE(db.GetTable("SELECT v FROM t ORDER BY id", &table));
    std::vector<int> expected;
    for (int row = 0; row < table.Rows(); ++row) expected.push_back(atoi(table.Text(row, 0)));
    std::vector<int> read;
    ASSERT_TRUE(db.ForEachRow("SELECT v FROM t ORDER BY id", [&](const SQLiteRowC& row) {
        read.push_back(row.Int(0));
        return true;
    }));
    EXPECT_EQ(read, expected);
    // The same numbers with NULL told apart, as the value rows read them.
    std::vector<int> numbers;
    std::vector<bool> present;
    ASSERT_TRUE(db.ForEachRow("SELECT v FROM t ORDER BY id", [&](const SQLiteRowC& row) {
        // The -1 shows whether Int writes on NULL as well: numbers must equal expected, where the
        // empty text gave 0, so value has to become 0 although Int returns false.
        int value = -1;
        present.push_back(row.Int(0, &value));
        numbers.push_back(value);
        return true;
    }));
    EXPECT_EQ(numbers, expected);
    EXPECT_EQ(present, (std::vector<bool>{true, true, true, true, true, true, true, false, true, true}));
}

TEST_F(SQLiteRowCTest, IntegerValuesAreThoseEqualToAnInteger) {
    std::vector<std::string> read;
    ASSERT_TRUE(db.ForEachRow("SELECT v FROM t ORDER BY id", [&](const SQLiteRowC& row) {
        long long value = 0;
        // 5.0 counts as the integer 5, while 5.7, both texts, NULL and the blob are refused and
        // leave "-".
        read.push_back(row.IntegerValue(0, &value) ? std::to_string(value) : "-");
        return true;
    }));
    const std::vector<std::string> expected = {"7", "-3", "4294967301", "5", "-", "-", "-", "-", "-",
                                               "-9223372036854775808"};
    EXPECT_EQ(read, expected);
}

TEST_F(SQLiteRowCTest, TextsAndNulls) {
    std::vector<std::string> read;
    std::vector<bool> nulls;
    ASSERT_TRUE(db.ForEachRow("SELECT v FROM t WHERE id IN (4, 7, 8) ORDER BY id", [&](const SQLiteRowC& row) {
        // SQLite's column type is defined only until the value is converted to another type, so
        // this order has to stay.
        nulls.push_back(row.IsNull(0));  // asked before the text is read
        // NULL gives nullptr from Value but an empty string from Text, hence the bare "NULL:".
        read.push_back(row.Value(0) ? row.Text(0) : std::string("NULL:") + row.Text(0));
        return true;
    }));
    EXPECT_EQ(read, (std::vector<std::string>{"5.0", "x", "NULL:"}));
    EXPECT_EQ(nulls, (std::vector<bool>{false, false, true}));
}

TEST_F(SQLiteRowCTest, StoppingEarlyIsNoFailureAndReleasesTheFile) {
    int seen = 0;
    // The first call gives 1 < 2 and goes on, the second gives 2 < 2 and stops, so seen ends at 2.
    EXPECT_TRUE(db.ForEachRow("SELECT id FROM t", [&](const SQLiteRowC&) { return ++seen < 2; }));
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(RunSql(path, "DELETE FROM t WHERE id = 1;"), "");  // no read lock left behind

    EXPECT_FALSE(db.ForEachRow("SELECT v FROM nowhere", [&](const SQLiteRowC&) { return ++seen > 0; }));
    // The statement fails before any row exists, so the callback never ran and seen is unchanged.
    EXPECT_EQ(seen, 2);
    EXPECT_NE(std::string(db.ErrorText().CStr()).find("no such table"), std::string::npos) << db.ErrorText().CStr();
}
