// Connections on every driver: connect, transactions, liveness, clean-up.

#include "OdbcDriverTest.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

// The tests use conn_ as a connection that is already open; the helpers add one that is still
// closed and a row count.
class ODBCConnectionTest : public OdbcDriverTest {
protected:
    // Occupies a slot of the pool without connecting; the caller gives it back with
    // ReleaseConnection.
    ODBCConnectionC* Unconnected() {
        return env_->GetConnection(source_->dsn.c_str(), source_->user.c_str(), source_->password.c_str());
    }

    // Gives "?" when the query returned no row: that equals no expected count, so the comparison
    // fails and an empty vector is not indexed.
    std::string Count(ODBCConnectionC* connection, const std::string& table) {
        std::vector<std::string> values = Column(connection, "SELECT count(*) FROM " + table);
        return values.empty() ? "?" : values[0];
    }
};

// Connecting twice or disconnecting twice succeeds, so callers need not track the state, and a
// connection can be opened again after Disconnect.
TEST_P(ODBCConnectionTest, ConnectAndDisconnectAreIdempotent) {
    EXPECT_TRUE(conn_->Connect());
    EXPECT_EQ(conn_->GetErrorCode(), 0);
    EXPECT_TRUE(conn_->Disconnect()) << conn_->GetErrorText();
    EXPECT_TRUE(conn_->Disconnect());
    EXPECT_TRUE(conn_->Connect()) << conn_->GetErrorText();

    ODBCConnectionC* fresh = Unconnected();
    EXPECT_TRUE(fresh->IsValid());
    EXPECT_TRUE(fresh->Disconnect()) << "never connected: nothing to do";
    EXPECT_FALSE(fresh->SetBusy(true)) << "the pool has marked it busy";
    env_->ReleaseConnection(fresh);
}

TEST_P(ODBCConnectionTest, TestConnectionNeedsAnOpenConnection) {
    ODBCConnectionC* fresh = Unconnected();
    EXPECT_FALSE(fresh->TestConnection());
    env_->ReleaseConnection(fresh);
    EXPECT_TRUE(conn_->TestConnection());
    EXPECT_EQ(conn_->GetErrorCode(), 0);
    EXPECT_EQ(Column(conn_, "SELECT 1"), std::vector<std::string>{"1"}) << "main connection untouched";
}

TEST_P(ODBCConnectionTest, UnknownDataSourceFailsWithDiagnostic) {
    ODBCConnectionC* bad = env_->GetConnection("no_such_source", "", "");
    EXPECT_FALSE(bad->Connect());
    EXPECT_EQ(bad->GetErrorCode(), ODBC_CONNECT);
    std::string text = bad->GetErrorText();
    // rfind from position 0 can match only at the very start, so the text has to begin with this
    // prefix.
    EXPECT_EQ(text.rfind("Connection to database error:", 0), 0u) << text;
    EXPECT_NE(text.find("not found"), std::string::npos) << text;
    env_->ReleaseConnection(bad);

    // The second case needs a server that checks passwords, so it runs on PostgreSQL only.
    if (!IsPostgres()) return;
    ODBCConnectionC* wrong = env_->GetConnection(source_->dsn.c_str(), source_->user.c_str(), "wrong password");
    EXPECT_FALSE(wrong->Connect());
    EXPECT_EQ(wrong->GetErrorCode(), ODBC_CONNECT);
    EXPECT_NE(std::string(wrong->GetErrorText()).find("password"), std::string::npos) << wrong->GetErrorText();
    env_->ReleaseConnection(wrong);
}

// A second session sees only committed rows, so its count tells whether Commit and Rollback
// reached the database. It reads 0 while row 1 is pending, 1 after the commit, 1 after row 2 is
// rolled back, and 2 once row 3 is written under auto-commit.
TEST_P(ODBCConnectionTest, CommitAndRollbackAreSeenFromASecondConnection) {
    std::string table = CreateTable("tx", "id integer");
    ODBCConnectionC* other = Open();
    ASSERT_NE(other, nullptr);

    ASSERT_TRUE(conn_->AutoCommitOff()) << conn_->GetErrorText();
    // Starts as the opposite of the expected value, so a getter that writes nothing fails the
    // check.
    bool on = true;
    ASSERT_TRUE(conn_->GetAutoCommit(&on));
    EXPECT_FALSE(on);

    ASSERT_EQ(Run(conn_, "INSERT INTO " + table + " VALUES (1)"), "");
    EXPECT_EQ(Count(other, table), "0") << "not committed yet";
    ASSERT_TRUE(conn_->Commit()) << conn_->GetErrorText();
    EXPECT_EQ(Count(other, table), "1");

    ASSERT_EQ(Run(conn_, "INSERT INTO " + table + " VALUES (2)"), "");
    ASSERT_TRUE(conn_->Rollback()) << conn_->GetErrorText();
    EXPECT_EQ(Count(other, table), "1");
    // The writing session would still see its own uncommitted row 2 if the rollback had done
    // nothing.
    EXPECT_EQ(Count(conn_, table), "1");

    ASSERT_TRUE(conn_->SetAutoCommit(true));
    ASSERT_TRUE(conn_->GetAutoCommit(&on));
    EXPECT_TRUE(on);
    ASSERT_EQ(Run(conn_, "INSERT INTO " + table + " VALUES (3)"), "");
    EXPECT_EQ(Count(other, table), "2") << "auto-commit is on again";
    env_->ReleaseConnection(other);
}

TEST_P(ODBCConnectionTest, FailedCommitIsReportedAndSetAutoCommitStartsClean) {
    ODBCConnectionC* fresh = Unconnected();
    // Neither Commit nor Rollback has an open connection to act on, and each reports its own code.
    EXPECT_FALSE(fresh->Commit());
    EXPECT_EQ(fresh->GetErrorCode(), ODBC_COMMIT);
    EXPECT_NE(std::string(fresh->GetErrorText()).find("not open"), std::string::npos) << fresh->GetErrorText();
    EXPECT_FALSE(fresh->Rollback());
    EXPECT_EQ(fresh->GetErrorCode(), ODBC_ROLLBACK);
    // The driver manager keeps the attribute until the connection opens.
    EXPECT_TRUE(fresh->SetAutoCommit(true)) << "an earlier failure does not stick";
    // Would still read ODBC_ROLLBACK from the call before if SetAutoCommit did not clear the
    // error.
    EXPECT_EQ(fresh->GetErrorCode(), 0);
    env_->ReleaseConnection(fresh);
}

// IsAlive gives false in two ways that the error code tells apart: ODBC_CONN_STATE when the
// connection is not open, 0 when the state was read and says dead.
TEST_P(ODBCConnectionTest, IsAliveOnOpenClosedAndKilledConnections) {
    EXPECT_TRUE(conn_->IsAlive()) << conn_->GetErrorText();

    ODBCConnectionC* fresh = Unconnected();
    EXPECT_FALSE(fresh->IsAlive());
    EXPECT_EQ(fresh->GetErrorCode(), ODBC_CONN_STATE);
    env_->ReleaseConnection(fresh);

    if (!IsPostgres()) return;
    std::vector<std::string> pid = Column(conn_, "SELECT pg_backend_pid()");
    ASSERT_EQ(pid.size(), 1u);
    ODBCConnectionC* killer = Open();
    // The driver returns the boolean true as the text "1".
    EXPECT_EQ(Column(killer, "SELECT pg_terminate_backend(" + pid[0] + ")"), std::vector<std::string>{"1"});
    env_->ReleaseConnection(killer);
    // Gives the driver traffic on which to notice the lost session before IsAlive is asked.
    EXPECT_NE(Run(conn_, "SELECT 1"), "") << "the server has closed the session";
    EXPECT_FALSE(conn_->IsAlive());
    EXPECT_EQ(conn_->GetErrorCode(), 0) << "the state was read: the driver reports it dead";
    // The result is ignored, as the server has already ended the session; a new connection then
    // takes its place, so conn_ is open again when the test ends.
    conn_->Disconnect();
    env_->ReleaseConnection(conn_);
    conn_ = Open();
}

TEST_P(ODBCConnectionTest, ReleasingAConnectedConnectionEndsItsSession) {
    std::string table = CreateTable("leftover", "id integer");
    ODBCConnectionC* user = Open();
    ASSERT_NE(user, nullptr);
    // Read before the release, because the session cannot be asked afterwards. On other drivers it
    // stays empty, and the test returns before pid.at(0).
    std::vector<std::string> pid = IsPostgres() ? Column(user, "SELECT pg_backend_pid()") : std::vector<std::string>{};
    ASSERT_TRUE(user->AutoCommitOff());
    ASSERT_EQ(Run(user, "INSERT INTO " + table + " VALUES (1)"), "");
    env_->ReleaseConnection(user);  // connected, with an open transaction

    EXPECT_EQ(Count(conn_, table), "0") << "the open transaction was rolled back";
    // SQLite allows one writer at a time, so a transaction left open by the released connection
    // would make this insert fail.
    EXPECT_EQ(Run(conn_, "INSERT INTO " + table + " VALUES (2)"), "") << "no lock is left behind";
    if (!IsPostgres()) return;
    // The server ends the backend shortly after the client has gone.
    std::string left = "1";
    // At most 100 tries with 100 ms between them, so about ten seconds before the check below
    // fails.
    for (int i = 0; i < 100 && left != "0"; ++i) {
        left = Column(conn_, "SELECT count(*) FROM pg_stat_activity WHERE pid = " + pid.at(0)).at(0);
        if (left != "0") std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(left, "0");
}

ODBC_INSTANTIATE_FOR_DRIVERS(ODBCConnectionTest);

TEST(ODBCConnectionNames, DataSourceNameOf31CharactersIsKeptWhole) {
    const OdbcTestSource& sqlite = OdbcTestSources::Get().Source("sqlite");
    ODBC_REQUIRE_SOURCE(sqlite);
    std::string dsn31 = "ordo_sqlite_named_with_31_chars";
    ASSERT_EQ(dsn31.size(), 31u);
    OdbcTestSources::Get().AddDsn(dsn31, "Driver=SQLite3\nDatabase=" + OdbcTestSources::Get().Folder() + "/names.db\n");
    ODBCEnvironmentC env;
    ODBCConnectionC* exact = env.GetConnection(dsn31.c_str(), std::string(106, 'u').c_str(),
                                               std::string(106, 'p').c_str());
    // Connecting shows that nothing was cut: the name without its last character is not the one
    // registered above.
    EXPECT_TRUE(exact->Connect()) << exact->GetErrorText();
    exact->Disconnect();
    env.ReleaseConnection(exact);
    // A longer name is cut to the field, never written past it.
    ODBCConnectionC* longer = env.GetConnection((dsn31 + "_and_more").c_str(), std::string(300, 'u').c_str(),
                                                std::string(300, 'p').c_str());
    // The name has 31 + 9 = 40 characters; cut to its first 31 it is the registered name again,
    // which is why this connects.
    EXPECT_TRUE(longer->Connect()) << longer->GetErrorText();
    env.ReleaseConnection(longer);
}

}  // namespace
