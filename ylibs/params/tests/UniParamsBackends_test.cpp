// The shared back-end cases on the SQLite file back end and on the ODBC back
// end (SQLite ODBC driver, PostgreSQL), then the ODBC back end's own cases.

#include <gtest/gtest.h>

#include "ParamsTestSources.h"
#include "UniParamsBackendCases.h"
#include "dbaccess/odbc/tests/PrivateServer.h"
#include "params/UniParamsDbODBC.h"
#include "params/UniParamsDbSQLite.h"

using namespace paramstest;

namespace paramstest {

std::unique_ptr<UniParamsDbC> MakeBackend(const std::string& kind, ParamsTestSource&, std::shared_ptr<void>*) {
    if (kind != "sqlite") return std::make_unique<Opened<UniParamsDbODBC>>();
    auto sqlite = std::make_unique<Opened<UniParamsDbSQLite>>();
    sqlite->SetBusyTimeout(20);
    return sqlite;
}

}  // namespace paramstest

INSTANTIATE_TEST_SUITE_P(Backends, BackendTest, ::testing::Values("sqlite", "sqliteodbc", "postgres"), KindName);

// The ODBC back end alone: its data source and its connection.
namespace {

class OdbcBackendTest : public ::testing::Test {
protected:
    static std::unique_ptr<UniParamsDbODBC> Backend(const std::string& dsn, const std::string& user,
                                                    const std::string& password) {
        OdbcTestSources::Get();  // our own ini files, never the system's
        auto db = std::make_unique<UniParamsDbODBC>();
        db->SetConnectionInfo(dsn.c_str(), user.c_str(), password.c_str());
        return db;
    }
};

}  // namespace

TEST_F(OdbcBackendTest, UnknownDataSourceIsAnOpenError) {
    auto db = Backend("no_such_source", "", "");
    EXPECT_FALSE(db->Load(0));
    EXPECT_EQ(db->LastError(), UERR_DB_OPEN_ERROR);
    std::string text = db->GetErrorText().CStr();
    EXPECT_EQ(text.rfind("Connection to database error:", 0), 0u) << text;
    EXPECT_NE(text.find("Data source name not found"), std::string::npos) << text;
    // Nothing was loaded: every later operation fails without a connection,
    // and a read says so; none passes for a set that does not exist.
    EXPECT_FALSE(db->BeginUpdate());
    EXPECT_FALSE(db->EndUpdate());
    EXPECT_EQ(db->FindSet("GLOBAL"), nullptr);
    EXPECT_EQ(db->LastError(), UERR_DB_OPEN_ERROR);
    EXPECT_FALSE(db->HasSet("GLOBAL"));
    EXPECT_EQ(db->LastError(), UERR_DB_OPEN_ERROR);
    EXPECT_EQ(db->GetSetValues("GLOBAL"), nullptr);
    EXPECT_EQ(db->LastError(), UERR_DB_OPEN_ERROR);
    EXPECT_FALSE(db->StreamSetValues("GLOBAL", [](const StringC&, const UniParamValueC&, const UniParamC*) {}));
    EXPECT_EQ(db->LastError(), UERR_DB_OPEN_ERROR);
    UniParamSetC global("GLOBAL", 1);
    EXPECT_FALSE(db->ReadSetValues(&global));
    EXPECT_EQ(db->LastError(), UERR_DB_OPEN_ERROR);
}

TEST_F(OdbcBackendTest, WrongPasswordIsAnOpenError) {
    ParamsTestSource source("postgres");
    ODBC_REQUIRE_SOURCE(source.Requirement());
    ASSERT_EQ(source.Error(), "");
    auto db = Backend(source.Database(), source.User(), "wrong password");
    EXPECT_FALSE(db->Load(0));
    EXPECT_EQ(db->LastError(), UERR_DB_OPEN_ERROR);
    EXPECT_NE(std::string(db->GetErrorText().CStr()).find("password authentication failed"), std::string::npos)
        << db->GetErrorText().CStr();

    // The same object loads once the login is right.
    db->SetConnectionInfo(source.Database().c_str(), source.User().c_str(), source.Password().c_str());
    EXPECT_TRUE(db->Load(0)) << db->GetErrorText().CStr();
}

TEST_F(OdbcBackendTest, ReadsReconnectAfterTheServerEndsTheSession) {
    ParamsTestSource source("postgres");
    ODBC_REQUIRE_SOURCE(source.Requirement());
    ASSERT_EQ(source.Error(), "");
    auto db = Backend(source.Database(), source.User(), source.Password());
    ASSERT_TRUE(db->Load(0)) << db->GetErrorText().CStr();
    UniParamSetC* global = db->FindSet("GLOBAL");
    ASSERT_NE(global, nullptr);

    ASSERT_EQ(source.TerminateSessions(), 1);
    UniParamValueC value;
    ASSERT_TRUE(db->ReadParamValue(global, "ListenPort", &value)) << db->GetErrorText().CStr();
    EXPECT_EQ(value.GetInt(), 4900);

    ASSERT_EQ(source.TerminateSessions(), 1);
    EXPECT_TRUE(db->HasSet("SiteNorth")) << db->GetErrorText().CStr();
    ASSERT_EQ(source.TerminateSessions(), 1);
    ASSERT_NE(db->FindSet("SiteSouth"), nullptr) << db->GetErrorText().CStr();
    // Writes do not reconnect; the next read does.
    ASSERT_EQ(source.TerminateSessions(), 1);
    EXPECT_FALSE(db->SetParamValue("SiteSouth", "ListenPort", "4999"));
    EXPECT_EQ(db->LastError(), UERR_DB_PARAM_READ_ERROR);
    EXPECT_TRUE(db->HasSet("SiteNorth")) << db->GetErrorText().CStr();
    EXPECT_TRUE(db->SetParamValue("SiteSouth", "ListenPort", "4999")) << db->GetErrorText().CStr();
    EXPECT_EQ(source.One("SELECT param_value FROM param_value WHERE param_id=4 AND param_set_id=3"), "4999");
}

// The session dies with the update's writes: no reconnection hides that.
TEST_F(OdbcBackendTest, NoReconnectionInsideAnUpdate) {
    ParamsTestSource source("postgres");
    ODBC_REQUIRE_SOURCE(source.Requirement());
    ASSERT_EQ(source.Error(), "");
    auto db = Backend(source.Database(), source.User(), source.Password());
    ASSERT_TRUE(db->Load(0)) << db->GetErrorText().CStr();
    ASSERT_TRUE(db->BeginUpdate());
    EXPECT_TRUE(db->SetParamValue("GLOBAL", "ListenPort", "4999"));
    ASSERT_EQ(source.TerminateSessions(), 1);
    EXPECT_FALSE(db->HasSet("SiteNorth"));
    EXPECT_EQ(db->LastError(), UERR_DB_SETS_READ_ERROR);
    EXPECT_FALSE(db->EndUpdate());
    EXPECT_EQ(db->LastError(), UERR_DB_WRITE_ERROR);
    EXPECT_NE(std::string(db->GetErrorText().CStr()).find("lost"), std::string::npos) << db->GetErrorText().CStr();
    EXPECT_EQ(source.One("SELECT param_value FROM param_value WHERE param_id=4 AND param_set_id=1"), "4900");
    // Outside the update the next read reconnects.
    EXPECT_TRUE(db->HasSet("SiteNorth")) << db->GetErrorText().CStr();
}

// The server goes away under a back end that holds its connection: every
// read tries a new connection, and while none connects it fails naming that
// failure, never as a set that does not exist; once the server is back, the
// next read connects again.
TEST_F(OdbcBackendTest, ReadsAfterAFailedReconnectionFailWithItsCause) {
    ODBC_REQUIRE_SOURCE(OdbcTestSources::Get().Source("postgres"));
    if (getuid() != 0) GTEST_SKIP() << "making a server of its own needs root";
    PrivateServer server;
    ASSERT_TRUE(server.Running()) << "scripts/test-postgres could not make a server: " << server.Why();
    const std::string dsn = "private_pg_params";
    OdbcTestSources::Get().AddDsn(dsn, server.DsnBody());
    {
        ODBCEnvironmentC environment;
        ODBCConnectionC* setup = environment.GetConnection(dsn.c_str(), server.User().c_str(), server.Password().c_str());
        ASSERT_TRUE(setup->Connect()) << setup->GetErrorText();
        for (const std::string& sql : SplitSql(PostgresSchemaSql() + ExampleRowsSql())) {
            ODBCStatementC* statement = setup->CreateStatement(sql.c_str());
            EXPECT_TRUE(statement->Execute()) << statement->GetErrorText();
            DeleteAndClear(statement);
        }
        environment.ReleaseConnection(setup);
    }
    auto db = Backend(dsn, server.User(), server.Password());
    ASSERT_TRUE(db->Load(0)) << db->GetErrorText().CStr();

    server.Stop();
    for (const char* read : {"the read that finds the connection dead", "the read after it"}) {
        SCOPED_TRACE(read);
        EXPECT_EQ(db->GetSetValues("SiteNorth"), nullptr);
        EXPECT_EQ(db->LastError(), UERR_DB_SETS_READ_ERROR);
        const std::string text = db->GetErrorText().CStr();
        EXPECT_EQ(text.rfind("Connection to database error:", 0), 0u) << text;
        EXPECT_NE(text.find("Connection refused"), std::string::npos) << text;
        EXPECT_FALSE(db->StreamSetValues("SiteSouth", [](const StringC&, const UniParamValueC&, const UniParamC*) {}));
        EXPECT_EQ(db->LastError(), UERR_DB_SETS_READ_ERROR);
    }
    server.Start();
    EXPECT_EQ(Values(*db, "SiteNorth"), (Strings{"ServerName=Ordo North", "MaxSessions=250", "LogLevel=3"}));
}
