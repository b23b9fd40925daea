/*
 * Exercises the SQLite wrapper on real files in a temporary folder: opening, reading whole tables
 * or row by row, quoting, transactions and lock reporting. The fixture builds a small table before
 * each test but leaves opening to the test, so that refusals of Open can be tested too. Second
 * connections and the file helpers look at the database from outside db, which shows what was
 * really committed or is still locked. Each test has its own folder, so no test sees rows written
 * by another.
 */
#include "params/SQLiteDbC.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "ParamsTestDb.h"
#include "params/SQLiteTableC.h"

using namespace paramstest;

namespace {

class SQLiteDbCTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = dir.File("t.db");
        // SQLite assigns the ids 1 and 2 here, because id is the INTEGER PRIMARY KEY. Later tests
        // rely on that order and on 3 being the next id.
        ASSERT_EQ(RunSql(path, "CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, n INTEGER);"
                               "INSERT INTO t (name, n) VALUES ('a', 1), (NULL, 22);"),
                  "");
    }
    TempDir dir;
    std::string path;
    SQLiteDbC db;
};

}  // namespace

TEST_F(SQLiteDbCTest, MissingFileIsAnErrorAndNotCreated) {
    // The first path has an existing folder, the second does not. SQLite's default open mode would
    // create the first file, hence the Exists check below.
    for (const std::string& missing : {dir.File("nope.db"), dir.File("no/such/folder.db")}) {
        EXPECT_FALSE(db.Open(missing.c_str(), 100)) << missing;
        EXPECT_FALSE(db.IsOpen());
        EXPECT_FALSE(db.ErrorText().Length() == 0);
        EXPECT_FALSE(db.LastFailureWasBusy());
        EXPECT_FALSE(Exists(missing));
    }
    EXPECT_FALSE(db.Open("", 100));
}

TEST_F(SQLiteDbCTest, RefusesSQLite2AndNonDatabaseFiles) {
    std::string old = dir.File("old.db");
    // The stream is a temporary that closes at the end of the statement, so the bytes are on disk
    // before Open looks at them.
    std::ofstream(old, std::ios::binary) << "** This file contains an SQLite 2.1 database **" << std::string(100, '\0');
    EXPECT_FALSE(db.Open(old.c_str(), 100));
    EXPECT_NE(std::string(db.ErrorText().CStr()).find("SQLite 2"), std::string::npos) << db.ErrorText().CStr();
    EXPECT_FALSE(db.LastFailureWasBusy());

    std::string junk = dir.File("junk.db");
    std::ofstream(junk, std::ios::binary) << std::string(2048, 'j');
    // SQLite reads a file's header only on first access, so a refusal at this point means that
    // Open has already looked at the content.
    EXPECT_FALSE(db.Open(junk.c_str(), 100));
    EXPECT_FALSE(db.LastFailureWasBusy());
    EXPECT_FALSE(db.IsOpen());
}

TEST_F(SQLiteDbCTest, TablesKeepTextsAndNulls) {
    ASSERT_TRUE(db.Open(path.c_str(), 100));
    SQLiteTableC table;
    ASSERT_TRUE(db.GetTable("SELECT id, name, n FROM t ORDER BY id", &table));
    ASSERT_EQ(table.Rows(), 2);
    ASSERT_EQ(table.Columns(), 3);
    EXPECT_STREQ(table.Value(0, 1), "a");
    EXPECT_EQ(table.Value(1, 1), nullptr);
    EXPECT_STREQ(table.Text(1, 1), "");
    EXPECT_EQ(table.Int(1, 2), 22);
    // Row 2 and column 3 are each one past the end. An index out of range reads like a NULL, as
    // nullptr.
    EXPECT_EQ(table.Value(2, 0), nullptr);
    EXPECT_EQ(table.Value(0, 3), nullptr);

    EXPECT_FALSE(db.GetTable("SELECT x FROM nowhere", &table));
    // The table still held two rows from the query above; a failed query must empty it.
    EXPECT_EQ(table.Rows(), 0);
    EXPECT_NE(std::string(db.ErrorText().CStr()).find("no such"), std::string::npos) << db.ErrorText().CStr();
}

TEST_F(SQLiteDbCTest, PrintfQuotesTextsAndInsertsGetRowIds) {
    ASSERT_TRUE(db.Open(path.c_str(), 100));
    SQLiteTableC table;
    const char* nasty = "it's'); DROP TABLE t; --";
    // %q doubles each single quote, so the text stays one literal inside the quotes that the
    // format itself supplies. With plain %s the literal would end after "it".
    ASSERT_TRUE(db.GetTablePrintf(&table, "INSERT INTO t (name, n) VALUES ('%q', %d)", nasty, -5));
    EXPECT_EQ(db.LastInsertRowId(), 3);
    ASSERT_TRUE(db.GetTablePrintf(&table, "SELECT n FROM t WHERE name='%q'", nasty));
    ASSERT_EQ(table.Rows(), 1);
    EXPECT_EQ(table.Int(0, 0), -5);
    EXPECT_EQ(QueryOne(path, "SELECT count(*) FROM t"), "3");
}

TEST_F(SQLiteDbCTest, TransactionsAndClose) {
    ASSERT_TRUE(db.Open(path.c_str(), 100));
    EXPECT_FALSE(db.InTransaction());
    ASSERT_TRUE(db.Exec("BEGIN"));
    EXPECT_TRUE(db.InTransaction());
    ASSERT_TRUE(db.Exec("DELETE FROM t"));
    // SQLite does not nest BEGIN. The refusal leaves the first transaction open, so the DELETE is
    // still uncommitted when Close comes.
    EXPECT_FALSE(db.Exec("BEGIN"));
    db.Close();  // an open transaction is rolled back
    EXPECT_FALSE(db.IsOpen());
    EXPECT_EQ(QueryOne(path, "SELECT count(*) FROM t"), "2");
    SQLiteTableC table;
    EXPECT_FALSE(db.Exec("SELECT 1"));
    EXPECT_FALSE(db.GetTable("SELECT 1", &table));
}

TEST_F(SQLiteDbCTest, LockedFileIsReportedAsBusy) {
    FileLock lock(path);
    EXPECT_FALSE(db.Open(path.c_str(), 50));
    EXPECT_TRUE(db.LastFailureWasBusy()) << db.ErrorText().CStr();
    lock.Unlock();
    // The same object must be usable again after a failed Open.
    EXPECT_TRUE(db.Open(path.c_str(), 50));
}

TEST_F(SQLiteDbCTest, QueriesAreReadRowByRow) {
    ASSERT_TRUE(db.Open(path.c_str(), 50));
    bool hasRow = false;
    // StartQuery already steps onto the first row, so Row() is valid before any NextRow. Calling
    // NextRow first would skip 'a'.
    ASSERT_TRUE(db.StartQuery("SELECT name, n FROM t ORDER BY id", &hasRow));
    ASSERT_TRUE(hasRow);
    EXPECT_EQ(db.Row().Columns(), 2);
    EXPECT_STREQ(db.Row().Value(0), "a");
    ASSERT_TRUE(db.NextRow());
    EXPECT_EQ(db.Row().Value(0), nullptr);
    EXPECT_EQ(db.Row().Int(1), 22);
    EXPECT_FALSE(db.NextRow());
    EXPECT_FALSE(db.NextRow()) << "over: stays over";

    // A statement without rows runs to its end at once.
    EXPECT_TRUE(db.StartQuery("UPDATE t SET n = 3 WHERE name = 'a'", &hasRow));
    EXPECT_FALSE(hasRow);
    SQLiteTableC table;
    ASSERT_TRUE(db.GetTable("SELECT n FROM t WHERE name = 'a'", &table));
    EXPECT_STREQ(table.Value(0, 0), "3");

    struct Case {
        const char* sql;
        const char* error;
    };
    for (const Case& c : {Case{"SELECT x FROM nowhere", "no such table: nowhere"},
                          Case{"SELECT 1; SELECT 2", "one statement at a time"}}) {
        EXPECT_FALSE(db.StartQuery(c.sql, &hasRow)) << c.sql;
        EXPECT_FALSE(hasRow);
        // The first text is SQLite's own, the second concerns the limit to one statement. In both
        // cases hasRow must be false.
        EXPECT_STREQ(db.ErrorText().CStr(), c.error);
    }
    EXPECT_TRUE(db.StartQuery("SELECT 1;  ", &hasRow)) << "a closing semicolon is no second statement";
    EXPECT_TRUE(hasRow);
}

// An open query holds its read lock until it is closed.
TEST_F(SQLiteDbCTest, ClosingAQueryLetsOthersWrite) {
    ASSERT_TRUE(db.Open(path.c_str(), 50));
    bool hasRow = false;
    ASSERT_TRUE(db.StartQuery("SELECT name FROM t", &hasRow));
    ASSERT_TRUE(hasRow);
    SQLiteDbC writer;
    ASSERT_TRUE(writer.Open(path.c_str(), 50));
    // db still stands on a row and holds a shared lock, so the writer cannot commit its insert and
    // reports busy.
    EXPECT_FALSE(writer.Exec("INSERT INTO t (name) VALUES ('b')"));
    EXPECT_TRUE(writer.LastFailureWasBusy()) << writer.ErrorText().CStr();
    db.CloseQuery();
    EXPECT_TRUE(writer.Exec("INSERT INTO t (name) VALUES ('b')")) << writer.ErrorText().CStr();
}
