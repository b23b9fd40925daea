/*
 * Runs printf-style SQL against a small table and compares the rows or the error text with what
 * the fully formatted statement would give. The same format is repeated with other values, after a
 * failure, after a change made by another connection and after reopening, since these are the
 * moments when a kept statement could carry something over. Other formats use conversions where
 * SQL accepts no parameter.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>
#include <vector>

#include "ParamsTestDb.h"
#include "params/SQLiteDbC.h"
#include "params/SQLiteTableC.h"

using namespace paramstest;

// GetTablePrintf keeps one prepared statement per format and binds the
// values; the rows and failures must be those of the formatted statement.

namespace {

class SQLiteDbCStatementsTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = dir.File("s.db");
        // The ids run from 1 to 4 with n equal to the id. The names hold a quote, a percent sign
        // and a NULL, so that quoting and matching are put to the test.
        ASSERT_EQ(RunSql(path, "CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT UNIQUE, n INTEGER);"
                               "INSERT INTO t (name, n) VALUES ('a', 1), ('it''s', 2), ('50%', 3), (NULL, 4);"),
                  "");
        ASSERT_TRUE(db.Open(path.c_str(), 100));
    }
    std::vector<std::string> Column(const SQLiteTableC& table) {
        std::vector<std::string> out;
        // A null pointer marks an SQL NULL, which is kept apart from an empty text this way.
        for (int row = 0; row < table.Rows(); ++row) out.push_back(table.Value(row, 0) ? table.Text(row, 0) : "NULL");
        return out;
    }
    TempDir dir;
    std::string path;
    SQLiteDbC db;
};

}  // namespace

TEST_F(SQLiteDbCStatementsTest, RepeatedFormatsTakeEachCallsValues) {
    SQLiteTableC table;
    const char* format = "SELECT n FROM t WHERE name='%q' OR n=%d ORDER BY n";
    // A value must leave nothing behind for the next call. "it's" with 4 matches one row by name
    // and one by number, and the last text stays a plain value despite its quote, so it matches no
    // row.
    const struct {
        const char* name;
        int n;
        std::vector<std::string> rows;
    } cases[] = {
        {"a", 0, {"1"}}, {"it's", 4, {"2", "4"}}, {"", 3, {"3"}}, {"a' OR 1=1 --", 0, {}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(db.GetTablePrintf(&table, format, c.name, c.n)) << c.name;
        EXPECT_EQ(Column(table), c.rows) << c.name;
    }
}

TEST_F(SQLiteDbCStatementsTest, NullTextsAndFormatsThatCannotBeBound) {
    SQLiteTableC table;
    ASSERT_TRUE(db.GetTablePrintf(&table, "INSERT INTO t (name, n) VALUES (%Q, %d)", nullptr, 5));
    // IS is needed, as "= NULL" matches nothing. The count is 2: the NULL row of the fixture and
    // the one just inserted, since UNIQUE lets several NULLs stand.
    ASSERT_TRUE(db.GetTablePrintf(&table, "SELECT count(*) FROM t WHERE name IS %Q", nullptr));
    EXPECT_EQ(Column(table), std::vector<std::string>{"2"});
    // A conversion inside a longer literal, %% and a bare %q are formatted.
    ASSERT_TRUE(db.GetTablePrintf(&table, "SELECT n FROM t WHERE name LIKE '%q%%' ORDER BY n", "5"));
    EXPECT_EQ(Column(table), std::vector<std::string>{"3"});
    ASSERT_TRUE(db.GetTablePrintf(&table, "SELECT n FROM t WHERE name = 'it''%q'", "s"));
    EXPECT_EQ(Column(table), std::vector<std::string>{"2"});
    // Here %q supplies a column name. Bound as a parameter it would return the text "name" instead
    // of the column's value "a".
    ASSERT_TRUE(db.GetTablePrintf(&table, "SELECT %q FROM t WHERE n = %d", "name", 1));
    EXPECT_EQ(Column(table), std::vector<std::string>{"a"});
    // Both statements must run, and the table receives the rows of the second: n goes from 1 to
    // 11.
    ASSERT_TRUE(db.GetTablePrintf(&table, "UPDATE t SET n = n + %d WHERE n = 1; SELECT n FROM t WHERE id = 1", 10));
    EXPECT_EQ(Column(table), std::vector<std::string>{"11"});
}

TEST_F(SQLiteDbCStatementsTest, FailuresAreThoseOfTheStatement) {
    SQLiteTableC table;
    // The second pass repeats the format that has just failed and must report the same error
    // again.
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(db.GetTablePrintf(&table, "INSERT INTO t (name, n) VALUES ('%q', %d)", "a", 9));
        EXPECT_NE(std::string(db.ErrorText().CStr()).find("UNIQUE constraint failed"), std::string::npos)
            << db.ErrorText().CStr();
    }
    EXPECT_FALSE(db.GetTablePrintf(&table, "SELECT n FROM nowhere WHERE n = %d", 1));
    EXPECT_NE(std::string(db.ErrorText().CStr()).find("no such table"), std::string::npos) << db.ErrorText().CStr();
    EXPECT_EQ(table.Rows(), 0);
}

// A kept statement holds no lock between calls and follows changes of the file.
TEST_F(SQLiteDbCStatementsTest, KeptStatementsLeaveTheFileFree) {
    SQLiteTableC table;
    const char* format = "SELECT n FROM t WHERE name='%q'";
    ASSERT_TRUE(db.GetTablePrintf(&table, format, "a"));
    // This runs on a connection of its own, so a read lock left by the call above would make it
    // fail. The added column also changes the schema under the kept statement.
    EXPECT_EQ(RunSql(path, "UPDATE t SET n = 100 WHERE name = 'a'; ALTER TABLE t ADD COLUMN extra TEXT;"), "");
    ASSERT_TRUE(db.GetTablePrintf(&table, format, "a"));
    EXPECT_EQ(Column(table), std::vector<std::string>{"100"});
    db.Close();
    // With the database closed, a format that worked before must fail. After reopening, the same
    // format has to work on the new connection.
    EXPECT_FALSE(db.GetTablePrintf(&table, format, "a"));
    ASSERT_TRUE(db.Open(path.c_str(), 100));
    ASSERT_TRUE(db.GetTablePrintf(&table, format, "it's"));
    EXPECT_EQ(Column(table), std::vector<std::string>{"2"});
}
