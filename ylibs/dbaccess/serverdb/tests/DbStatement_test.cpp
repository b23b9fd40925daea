// Environment, connection and statement of the server-database layer, run on
// every driver where a database is needed.

#include "ServerDbDriverTest.h"
#include "dbaccess/serverdb/DbLongValueC.h"
#include "dbaccess/serverdb/DbNullValueC.h"
#include "dbaccess/serverdb/DbQueryCodes.h"
#include "dbaccess/serverdb/DbStatementC.h"
#include "dbaccess/serverdb/DbStringValueC.h"

#include <memory>
#include <string>

namespace {

// Takes statements through their whole life: create from codes, add values, PrepareSql, Begin,
// Execute, OpenResult and Fetch, then EndTransaction or Cancel. The first tests run without a
// usable connection and check that each step refuses cleanly. The fixtures then use the
// connection_ and dsn_ of ServerDbDriverTest on real drivers. Statements of one test share that
// connection, so the auto-commit mode or open transaction one of them leaves behind is what the
// next one meets.
constexpr int32_t kCounter = 0;
constexpr int32_t kCountEvents = 27;  // object 0's GET variant that counts RZEVNT
constexpr int32_t kLog = 1;

TEST(DbCountSql, CutsFromFromToOrder) {
    struct Case {
        const char* sql;
        const char* count;
    };
    // What stands before the first whole word "from" is replaced by "select count(*) ", and the
    // text is cut at the whole word "order". The blank before "order" survives, and FROM keeps its
    // letter case. Without a "from" that has something before it, only the count prefix is left,
    // as for "select a", "from t" and the empty text. Tabs and line breaks separate words as
    // blanks do.
    const Case cases[] = {
        {"select a, b from T where x = ? order by 1", "select count(*) from T where x = ? "},
        {"SELECT a FROM t ORDER BY a", "select count(*) FROM t "},
        {"select a from t", "select count(*) from t"},
        {"select a", "select count(*) "},
        {"from t", "select count(*) "},
        // Only whole words count: a column named like the keywords stays.
        {"select DateFrom, fromage from t order by 1", "select count(*) from t "},
        {"select reorder_id, ORDER_total from t where orderly = 1", "select count(*) from t where orderly = 1"},
        {"select a from t where b=1 order\tby a", "select count(*) from t where b=1 "},
        {"select a\nfrom\tt", "select count(*) from\tt"},
        {"", "select count(*) "},
    };
    for (const Case& c : cases) EXPECT_STREQ(DbCountSql(c.sql).CStr(), c.count) << c.sql;
}

TEST(DbStatement, ValueListsAndCodesWithoutDatabase) {
    // Invalid object and action codes make the statement unusable from the start, which shows in
    // the error code and in IsValid. The missing connection is not the cause: the next statement
    // has none either and is valid.
    DbStatementC unusable(kDbDefaultTxOptions, nullptr, kDbInvalidCode, kDbInvalidCode, 0, 0);
    EXPECT_EQ(unusable.GetErrorCode(), DB_STMT_UNUSABLE);
    EXPECT_FALSE(unusable.IsValid());
    // ErrorText translates the number passed in, not the statement's own state, so 0 reads OK even
    // here.
    EXPECT_STREQ(unusable.ErrorText(0), "OK");
    EXPECT_STREQ(unusable.ErrorText(1), "LAST ERROR");
    EXPECT_STREQ(unusable.ErrorText(5), "Unknown error");

    DbStatementC statement(kDbDefaultTxOptions, nullptr, kDbObjectTssLog, DB_ACTION_GETLIST, 0, 0);
    EXPECT_TRUE(statement.IsValid());
    EXPECT_EQ(statement.GetErrorCode(), 0);
    EXPECT_FALSE(statement.HasValues());
    // The value's direction decides its list: this one goes to the outputs, while the string below
    // is an input by default and leaves the output count at 1.
    EXPECT_TRUE(statement.AddValue(new DbLongValueC(DB_OUTPUT)));
    EXPECT_TRUE(statement.HasValues());
    EXPECT_EQ(statement.GetOutputs().Count(), 1);
    EXPECT_TRUE(statement.AddValue(new DbStringValueC("a*")));
    EXPECT_EQ(statement.GetOutputs().Count(), 1);
    // A null pointer is refused and not stored as a null value; DbNullValueC is there for that.
    EXPECT_FALSE(statement.AddValue(nullptr));
    // Sets count from 1 and this statement has just one, so both 0 and 2 are refused.
    EXPECT_TRUE(statement.SelectSet(1));
    EXPECT_FALSE(statement.SelectSet(0));
    EXPECT_FALSE(statement.SelectSet(2));
    // With valid codes the SQL comes from the query factory and the argument is not used. "a*"
    // becomes the Host condition because it is the first input; the output added before it takes
    // no input position.
    statement.PrepareSql("ignored");
    EXPECT_STREQ(statement.GetSql().CStr(),
                 "select ID, Created, EventType,SerialNo,Host, Description from RZEVNT  where  Host like ? ");
    statement.ClearInputs();
    statement.ClearOutputs();
    EXPECT_FALSE(statement.HasValues());
    // No connection: nothing runs, nothing crashes.
    EXPECT_FALSE(statement.Begin());
    // Each later step is called although the one before it failed, so each has to check for the
    // connection by itself.
    EXPECT_FALSE(statement.Execute(true));
    EXPECT_FALSE(statement.OpenResult());
    EXPECT_FALSE(statement.Fetch());
    EXPECT_FALSE(statement.EndTransaction(true));
}

TEST(DbConnection, WithoutEnvironmentNothingIsMade) {
    DbEnvironmentC environment;
    // Init was not called, so no connection is made, but an error text is left for the caller.
    EXPECT_EQ(environment.OpenConnection(), nullptr);
    EXPECT_STRNE(environment.GetLastErrorText(), "");
    environment.CloseConnection(nullptr);
    DbConnectionC connection(nullptr, "dsn", "user", "secret");
    EXPECT_FALSE(connection.IsInitialized());
    EXPECT_FALSE(connection.Connect());
    EXPECT_EQ(connection.CreateStatement(kDbDefaultTxOptions, kDbObjectTssLog, DB_ACTION_GETLIST, 0, 0), nullptr);
    EXPECT_FALSE(connection.BeginTransaction());
    // Disconnect succeeds when there is nothing to close, unlike the calls above that need a live
    // connection.
    EXPECT_TRUE(connection.Disconnect());
}

TEST(DbConnection, UnknownDataSourceKeepsTheDriverManagersText) {
    OdbcTestSources::Get();  // the private ini files, so the system ones are never read
    DbEnvironmentC environment;
    // Init accepts the unknown name. The data source is not looked up until Connect, so that is
    // where the failure shows.
    ASSERT_TRUE(environment.Init("no_such_dsn", "someone", "secret", nullptr));
    DbConnectionC* connection = environment.OpenConnection();
    ASSERT_NE(connection, nullptr);
    EXPECT_STREQ(connection->GetDataSource().CStr(), "no_such_dsn");
    EXPECT_STREQ(connection->GetUser().CStr(), "someone");
    EXPECT_FALSE(connection->Connect());
    EXPECT_NE(connection->GetErrorCode(), 0);
    EXPECT_NE(std::string(connection->GetErrorText()).find("Data source name not found"), std::string::npos)
        << connection->GetErrorText();
    // The error text may end up in logs, so the password must not appear in it.
    EXPECT_EQ(std::string(connection->GetErrorText()).find("secret"), std::string::npos);
    // After a failed Connect the object still exists, and these calls must return false instead of
    // using a handle that was never connected.
    EXPECT_FALSE(connection->TestConnection());
    EXPECT_FALSE(connection->IsAlive());
    EXPECT_FALSE(connection->BeginTransaction());
    EXPECT_FALSE(connection->Commit());
    // The connection goes back to the environment that made it and is not deleted here.
    environment.CloseConnection(connection);
}

class DbStatementTest : public ServerDbDriverTest {
protected:
    // The unique_ptr deletes the statement when the test body ends, before the fixture is torn
    // down, so the statement goes before its connection. A null result from CreateStatement is
    // passed on, and callers check it where it matters.
    std::unique_ptr<DbStatementC> Statement(DbTxOptionsC options, int32_t object, int32_t action, int32_t subQuery) {
        return std::unique_ptr<DbStatementC>(connection_->CreateStatement(options, object, action, subQuery, 0));
    }
};

TEST_P(DbStatementTest, ConnectionOperations) {
    EXPECT_TRUE(connection_->IsInitialized());
    EXPECT_TRUE(connection_->TestConnection());
    EXPECT_TRUE(connection_->IsAlive());
    EXPECT_TRUE(connection_->BeginTransaction());
    // The rollback ends the transaction, and the commit after it still succeeds with nothing left
    // to commit.
    EXPECT_TRUE(connection_->Rollback());
    EXPECT_TRUE(connection_->Commit());
    // A statement that never ran can be deleted, and so can a null pointer.
    connection_->DeleteStatement(connection_->CreateStatement(kDbDefaultTxOptions, kCounter, DB_ACTION_GET, 0, 0));
    connection_->DeleteStatement(nullptr);
    EXPECT_TRUE(connection_->Connect());  // already connected
    // The same object can be closed and opened again. In between, TestConnection has to report the
    // loss.
    EXPECT_TRUE(connection_->Disconnect());
    EXPECT_FALSE(connection_->TestConnection());
    EXPECT_TRUE(connection_->Connect());
}

TEST_P(DbStatementTest, OwnEnvironmentConnects) {
    DbEnvironmentC environment;
    ASSERT_TRUE(environment.Init(dsn_.c_str(), user_.c_str(), password_.c_str(), nullptr));
    DbConnectionC* connection = environment.OpenConnection();
    ASSERT_NE(connection, nullptr);
    EXPECT_TRUE(connection->Connect()) << connection->GetErrorText();
    // Closed while its environment still exists; the environment is a local and goes at the end of
    // the test.
    environment.CloseConnection(connection);
}

TEST_P(DbStatementTest, GetQueryReadsItsOutputColumn) {
    auto statement = Statement(kDbDefaultTxOptions, kCounter, DB_ACTION_GET, kCountEvents);
    ASSERT_NE(statement, nullptr);
    // The output value is the place the fetched column is written to, so it has to be added before
    // the statement runs.
    ASSERT_TRUE(statement->AddValue(new DbLongValueC(DB_OUTPUT)));
    statement->PrepareSql(nullptr);
    EXPECT_STREQ(statement->GetSql().CStr(), "SELECT COUNT(*) FROM rzevnt");
    ASSERT_TRUE(statement->Begin()) << statement->GetErrorText().CStr();
    // Not counted: the count of an aggregate would count the table instead.
    ASSERT_TRUE(statement->Execute(false)) << statement->GetErrorText().CStr();
    // Execute(false) skips the counting, so the row count stays 0 although a row is waiting to be
    // fetched.
    EXPECT_EQ(statement->GetRowCount(), 0);
    ASSERT_TRUE(statement->OpenResult()) << statement->GetErrorText().CStr();
    ASSERT_TRUE(statement->Fetch()) << statement->GetErrorText().CStr();
    EXPECT_EQ(statement->GetOutputs().Get(1)->Int32(), 11);
    // False means end of data here. Only the error code, still 0, tells this apart from a failed
    // fetch.
    EXPECT_FALSE(statement->Fetch());
    EXPECT_EQ(statement->GetErrorCode(), 0);
    EXPECT_TRUE(statement->EndTransaction(true));
}

TEST_P(DbStatementTest, UnknownTextFailsAtTheDriver) {
    auto statement = Statement(kDbDefaultTxOptions, kDbObjectTssLog, DB_ACTION_GET, 0);
    ASSERT_TRUE(statement->AddValue(new DbLongValueC(DB_OUTPUT)));
    // Object 26 has no GET query, so the factory supplies the word UNKNOWN. Nothing stops it
    // before the driver: Begin succeeds and Execute is the first step to fail.
    statement->PrepareSql(nullptr);
    EXPECT_STREQ(statement->GetSql().CStr(), "UNKNOWN");
    ASSERT_TRUE(statement->Begin());
    EXPECT_FALSE(statement->Execute(false));
    EXPECT_STRNE(statement->GetErrorText().CStr(), "");
    // Cancel ends what Begin started and must work after a failed Execute too.
    EXPECT_TRUE(statement->Cancel());
}

TEST_P(DbStatementTest, BeginAndEndFollowTheOptions) {
    // Flags 0 and auto-commit wanted off: nothing switches, a rollback is refused.
    auto keep = Statement({0, 0}, kCounter, DB_ACTION_GET, kCountEvents);
    ASSERT_TRUE(keep->Begin());
    // The argument false asks for a rollback. Under auto-commit there is nothing to take back, so
    // this is reported as an error and not silently accepted; ending with true still works
    // afterwards.
    EXPECT_FALSE(keep->EndTransaction(false));
    EXPECT_EQ(keep->GetErrorCode(), DB_STMT_ROLLBACK_IN_AUTOCOMMIT);
    EXPECT_TRUE(keep->EndTransaction(true));

    // Bit 1 switches auto-commit off: rollback and commit both work.
    auto off = Statement({kDbTxAutoCommitOff, 0}, kCounter, DB_ACTION_GET, kCountEvents);
    ASSERT_TRUE(off->Begin());
    EXPECT_TRUE(off->EndTransaction(false));
    EXPECT_TRUE(off->EndTransaction(true));

    // Wanting auto-commit on switches it back.
    auto on = Statement({0, 1}, kCounter, DB_ACTION_GET, kCountEvents);
    // The statement before this one left auto-commit off on the shared connection. The refused
    // rollback below therefore proves that Begin switched it on again.
    ASSERT_TRUE(on->Begin());
    EXPECT_FALSE(on->EndTransaction(false));
    EXPECT_EQ(on->GetErrorCode(), DB_STMT_ROLLBACK_IN_AUTOCOMMIT);
}

SERVERDB_INSTANTIATE_FOR_DRIVERS(DbStatementTest);

// Stored procedures run on PostgreSQL only: the SQLite ODBC driver has none.
class DbProcedureTest : public ServerDbDriverTest {
protected:
    void SetUp() override {
        ServerDbDriverTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked here before the connection is used.
        if (IsSkipped() || HasFatalFailure()) return;
        // RunOn returns an error text, empty on success. The nine columns match the nine
        // parameters of UpdateLog1 in order, so each bound value can be checked in a column of its
        // own.
        ASSERT_EQ(RunOn(dsn_, {"CREATE TABLE proc_log (a text, b integer, c timestamp, d text, e bigint, f bytea, "
                               "g text, h integer, i text)",
                               "CREATE FUNCTION UpdateLog1(text, integer, timestamp, text, bigint, bytea, text, "
                               "integer, text) RETURNS void AS 'INSERT INTO proc_log VALUES ($1, $2, $3, $4, $5, $6, "
                               "$7, $8, $9)' LANGUAGE sql"}),
                  "");
    }

    // Runs UpdateLog1 with values of every bindable kind; the statement stays open.
    std::unique_ptr<DbStatementC> RunUpdateLog(DbTxOptionsC options, const char* key) {
        std::unique_ptr<DbStatementC> statement(connection_->CreateStatement(options, kLog, DB_ACTION_UPDATE, 0, 0));
        ODBCTimestampC ts{2016, 3, 4, 5, 6, 7, 0};
        // 1 << 40 is 1099511627776, too large for 32 bits, so a value cut short on the way would
        // be noticed.
        uint64_t big = 1ull << 40;
        // The leading zero byte shows that the length is used; treated as text, the value would
        // end at once.
        const unsigned char bytes[] = {0, 1, 2};
        // The order of these calls is the order of the nine markers in the call text.
        EXPECT_TRUE(statement->AddValue(new DbStringValueC(key)));
        EXPECT_TRUE(statement->AddValue(new DbLongValueC(DB_INPUT, 42)));
        EXPECT_TRUE(statement->AddValue(new DbValueC(DB_TYPE_TIMESTAMP, sizeof ts, &ts, DB_INPUT)));
        EXPECT_TRUE(statement->AddValue(new DbNullValueC()));
        EXPECT_TRUE(statement->AddValue(new DbValueC(DB_TYPE_UBIGINT, sizeof big, &big, DB_INPUT)));
        EXPECT_TRUE(statement->AddValue(new DbValueC(DB_TYPE_BINARY, sizeof bytes, bytes, DB_INPUT)));
        // The apostrophe arrives unchanged only because the value is bound and not written into
        // the SQL.
        EXPECT_TRUE(statement->AddValue(new DbStringValueC("it's seven")));
        EXPECT_TRUE(statement->AddValue(new DbLongValueC(DB_INPUT, -8)));
        EXPECT_TRUE(statement->AddValue(new DbStringValueC("nine")));
        statement->PrepareSql(nullptr);
        // EXPECT is used since ASSERT returns without a value, which this function cannot do.
        EXPECT_TRUE(statement->Begin()) << statement->GetErrorText().CStr();
        EXPECT_TRUE(statement->Execute(true)) << statement->GetErrorText().CStr();
        return statement;
    }

    // Whether the row of the key is there, seen from a connection of its own.
    std::string RowsSeenElsewhere(const std::string& key) {
        // The DO block returns no rows, so it raises an error unless exactly one row matches in
        // every column. Any error text therefore reads as "none", including one from a failed
        // connection. The key is placed directly in the SQL, so it has to be a plain word.
        std::string error = RunOn(dsn_, {"DO $$ BEGIN IF (SELECT count(*) FROM proc_log WHERE a = '" + key +
                                         "' AND b = 42 AND c = '2016-03-04 05:06:07' AND d IS NULL AND e = " +
                                         std::to_string(1ull << 40) +
                                         " AND f = '\\x000102' AND g = 'it''s seven' AND h = -8 AND i = 'nine') "
                                         "<> 1 THEN RAISE 'missing'; END IF; END $$"});
        return error.empty() ? "one row" : "none";
    }
};

TEST_P(DbProcedureTest, CallBindsEveryKindAndCommitsAtClose) {
    auto statement = RunUpdateLog(kDbDefaultTxOptions, "commit");
    EXPECT_EQ(statement->GetRowCount(), 1);
    EXPECT_FALSE(statement->OpenResult());  // no output values
    // The call yields a single row to step over, in line with the row count of 1, even though no
    // output value receives anything.
    EXPECT_TRUE(statement->Fetch());
    EXPECT_FALSE(statement->Fetch());
    EXPECT_EQ(RowsSeenElsewhere("commit"), "none");  // not committed yet
    // The default options commit at this point, which is what makes the row visible to the other
    // connection.
    EXPECT_TRUE(statement->EndTransaction(true));
    EXPECT_EQ(RowsSeenElsewhere("commit"), "one row");
}

TEST_P(DbProcedureTest, WithoutCommitBitCloseNeitherCommitsNorRollsBack) {
    auto statement = RunUpdateLog({kDbTxAutoCommitOff, 0}, "kept");
    EXPECT_TRUE(statement->EndTransaction(true));
    EXPECT_EQ(RowsSeenElsewhere("kept"), "none");
    // Still in the open transaction: a commit now makes it visible.
    EXPECT_TRUE(connection_->Commit());
    EXPECT_EQ(RowsSeenElsewhere("kept"), "one row");

    auto rolled = RunUpdateLog({kDbTxAutoCommitOff | kDbTxCommitAtClose, 0}, "rolled");
    // Cancel rolls back. The commit after it would make the row visible if it were still pending,
    // so "none" proves that it is gone.
    EXPECT_TRUE(rolled->Cancel());
    EXPECT_TRUE(connection_->Commit());
    EXPECT_EQ(RowsSeenElsewhere("rolled"), "none");
}

TEST_P(DbProcedureTest, UnbindableTypeIsRefused) {
    std::unique_ptr<DbStatementC> statement(
        connection_->CreateStatement(kDbDefaultTxOptions, kLog, DB_ACTION_UPDATE, 0, 0));
    // AddValue does not check the type, so this value is accepted. The refusal comes in Execute,
    // when the values are bound, with an error code of its own.
    ASSERT_TRUE(statement->AddValue(new DbValueC(DB_TYPE_INT, 4, nullptr, DB_INPUT)));
    statement->PrepareSql(nullptr);
    ASSERT_TRUE(statement->Begin());
    EXPECT_FALSE(statement->Execute(true));
    EXPECT_EQ(statement->GetErrorCode(), DB_STMT_BAD_VALUE_TYPE);
    EXPECT_TRUE(statement->Cancel());
}

// The lambda uses the driver's name as the suffix of the test name, so it may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Drivers, DbProcedureTest, ::testing::Values("postgres"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
