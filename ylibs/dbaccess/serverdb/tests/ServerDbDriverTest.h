#pragma once

// One fixture for every driver: the test runs on the SQLite ODBC driver and on
// PostgreSQL (parameter "sqlite" or "postgres"), each with the event table
// RZEVNT made by the driver's script beside this file. On PostgreSQL the
// table lives in a schema of this test process, named by the data source's
// search path, because the query names the table without a schema.

#include "dbaccess/odbc/ODBCConnectionC.h"
#include "dbaccess/odbc/ODBCEnvironmentC.h"
#include "dbaccess/odbc/ODBCStatementC.h"
#include "dbaccess/odbc/tests/OdbcTestSources.h"
#include "dbaccess/serverdb/DbConnectionC.h"
#include "dbaccess/serverdb/DbEnvironmentC.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

class ServerDbDriverTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        const OdbcTestSource& source = OdbcTestSources::Get().Source(GetParam());
        ODBC_REQUIRE_SOURCE(source);
        user_ = source.user;
        password_ = source.password;
        dsn_ = IsPostgres() ? SchemaDsn(source.dsn) : source.dsn;
        odbc_ = std::make_unique<ODBCEnvironmentC>();
        ASSERT_TRUE(odbc_->IsValid()) << odbc_->GetErrorText();
        if (IsPostgres()) {
            ASSERT_EQ(RunOn(source.dsn, {"CREATE SCHEMA IF NOT EXISTS " + Schema()}), "");
        }
        ASSERT_EQ(RunOn(dsn_, ScriptStatements()), "");
        ASSERT_TRUE(environment_.Init(dsn_.c_str(), user_.c_str(), password_.c_str(), odbc_.get()));
        connection_ = environment_.OpenConnection();
        ASSERT_NE(connection_, nullptr) << environment_.GetLastErrorText();
        ASSERT_TRUE(connection_->Connect()) << connection_->GetErrorText();
    }

    void TearDown() override {
        environment_.CloseConnection(connection_);
        connection_ = nullptr;
        if (odbc_ && IsPostgres()) RunOn(dsn_, {"DROP SCHEMA IF EXISTS " + Schema() + " CASCADE"});
        odbc_.reset();
    }

    bool IsPostgres() const { return GetParam() == "postgres"; }

    static std::string Schema() { return "serverdb_" + std::to_string(getpid()); }

    // A second data source like the given one whose connections use this process's schema.
    static std::string SchemaDsn(const std::string& dsn) {
        std::string name = dsn + "_" + Schema();
        static bool added = false;
        if (!added) {
            OdbcTestSources::Get().AddDsn(name, DsnBody(dsn) + "ConnSettings=SET search_path TO " + Schema() + "\n");
            added = true;
        }
        return name;
    }

    // The lines of a data source's section in the test odbc.ini.
    static std::string DsnBody(const std::string& dsn) {
        std::ifstream in(OdbcTestSources::Get().Folder() + "/odbc.ini");
        std::string body;
        bool inside = false;
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line[0] == '[') {
                inside = line == "[" + dsn + "]";
            } else if (inside && !line.empty()) {
                body += line + "\n";
            }
        }
        return body;
    }

    // The driver's script, split at the ";" that end its lines; comments dropped.
    std::vector<std::string> ScriptStatements() const {
        std::filesystem::path path = std::filesystem::path(__FILE__).parent_path() / ("rzevnt_" + GetParam() + ".sql");
        std::ifstream in(path);
        EXPECT_TRUE(in.good()) << path;
        std::vector<std::string> statements;
        std::string statement;
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("--", 0) == 0) continue;
            statement += line + "\n";
            if (!line.empty() && line.back() == ';') {
                statement.erase(statement.find_last_of(';'));
                statements.push_back(statement);
                statement.clear();
            }
        }
        return statements;
    }

    // Runs the statements on a connection of their own; the first error text.
    std::string RunOn(const std::string& dsn, const std::vector<std::string>& statements) {
        ODBCConnectionC* connection = odbc_->GetConnection(dsn.c_str(), user_.c_str(), password_.c_str());
        std::string error;
        if (!connection->Connect()) error = connection->GetErrorText();
        for (const std::string& sql : statements) {
            if (!error.empty()) break;
            ODBCStatementC* statement = connection->CreateStatement(sql.c_str());
            if (!statement->Execute()) error = sql + ": " + statement->GetErrorText();
            connection->ReleaseStatement(statement);
        }
        odbc_->ReleaseConnection(connection);
        return error;
    }

    std::unique_ptr<ODBCEnvironmentC> odbc_;
    DbEnvironmentC environment_;
    DbConnectionC* connection_ = nullptr;
    std::string dsn_;
    std::string user_;
    std::string password_;
};

#define SERVERDB_INSTANTIATE_FOR_DRIVERS(suite)                                                \
    INSTANTIATE_TEST_SUITE_P(Drivers, suite, ::testing::Values("sqlite", "postgres"),          \
                             [](const ::testing::TestParamInfo<std::string>& info) { return info.param; })
