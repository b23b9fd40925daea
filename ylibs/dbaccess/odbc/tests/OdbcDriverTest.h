/*
 * Gives parameterised tests a pooled connection on a real driver, with helpers that run SQL
 * through the wrapper. SetUp picks the source by the parameter, makes the environment and opens
 * conn_. CreateTable notes its tables in tables_, and TearDown drops them through conn_, so the
 * environment must go last.
 */
#pragma once

// One fixture for every driver: the test runs once on the SQLite file
// database and once on PostgreSQL (parameter "sqlite" or "postgres").

#include "OdbcTestSources.h"
#include "dbaccess/odbc/ODBCConnectionC.h"
#include "dbaccess/odbc/ODBCCursorC.h"
#include "dbaccess/odbc/ODBCEnvironmentC.h"
#include "dbaccess/odbc/ODBCPreparedStatementC.h"
#include "dbaccess/odbc/ODBCProcedureC.h"
#include "dbaccess/odbc/ODBCStatementC.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

class OdbcDriverTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        source_ = &OdbcTestSources::Get().Source(GetParam());
        // Skipping or failing returns from SetUp here, but gtest still calls TearDown, with env_
        // and conn_ null.
        ODBC_REQUIRE_SOURCE(*source_);
        env_ = std::make_unique<ODBCEnvironmentC>();
        ASSERT_TRUE(env_->IsValid()) << env_->GetErrorText();
        ASSERT_EQ(env_->GetErrorCode(), 0) << env_->GetErrorText();
        conn_ = Open();
        ASSERT_NE(conn_, nullptr);
    }

    void TearDown() override {
        if (conn_ != nullptr) {
            // PostgreSQL drops tables inside the transaction: with autocommit left off by a test,
            // the drops could be rolled back.
            conn_->SetAutoCommit(true);
            for (const std::string& table : tables_) Run(conn_, "DROP TABLE IF EXISTS " + table);
        }
        env_.reset();
    }

    bool IsPostgres() const { return GetParam() == "postgres"; }
    const char* BinaryType() const { return IsPostgres() ? "bytea" : "blob"; }

    // A pooled connection, connected.
    ODBCConnectionC* Open() {
        ODBCConnectionC* connection = env_->GetConnection(source_->dsn.c_str(), source_->user.c_str(),
                                                          source_->password.c_str());
        if (connection != nullptr) {
            // A failed connect is only recorded; the pointer is still returned, so SetUp's null
            // check does not stop the test for it.
            EXPECT_TRUE(connection->Connect()) << connection->GetErrorText();
        }
        return connection;
    }

    // Runs a statement directly; the error text on failure.
    std::string Run(ODBCConnectionC* connection, const std::string& sql) {
        ODBCStatementC* statement = connection->CreateStatement(sql.c_str());
        std::string error;
        // The text is copied before the statement is deleted; an empty string means success.
        if (!statement->Execute()) error = statement->GetErrorText();
        DeleteAndClear(statement);
        return error;
    }

    // A table of this test process, dropped after the test.
    std::string CreateTable(const std::string& base, const std::string& columns) {
        std::string name = OdbcTestSources::Table(base);
        // Process ids are reused, so a run that crashed may have left a table of this name.
        Run(conn_, "DROP TABLE IF EXISTS " + name);
        std::string error = Run(conn_, "CREATE TABLE " + name + " (" + columns + ")");
        EXPECT_EQ(error, "") << name;
        tables_.push_back(name);
        return name;
    }

    // The first column of every row, as text ("<null>" for NULL).
    std::vector<std::string> Column(ODBCConnectionC* connection, const std::string& sql) {
        std::vector<std::string> values;
        ODBCStatementC* statement = connection->CreateStatement(sql.c_str());
        EXPECT_TRUE(statement->Execute()) << statement->GetErrorText();
        ODBCCursorC* cursor = statement->GetResultSet();
        char buffer[4096];
        // Buffer and length are bound once and read after each Fetch, so both must outlive the
        // loop.
        ODBCLenT length = sizeof buffer;
        if (cursor != nullptr && cursor->BindString(1, buffer, &length)) {
            while (cursor->Fetch()) {
                values.push_back(length == kODBCNullData ? "<null>" : buffer);
            }
            // Fetch ends the loop at the last row and on an error alike; the error code tells them
            // apart.
            EXPECT_EQ(cursor->GetErrorCode(), 0) << cursor->GetErrorText();
        }
        DeleteAndClear(statement);
        return values;
    }

    const OdbcTestSource* source_ = nullptr;
    std::unique_ptr<ODBCEnvironmentC> env_;
    ODBCConnectionC* conn_ = nullptr;
    std::vector<std::string> tables_;
};

// The parameter doubles as the test name's suffix, as in Drivers/Suite.Test/sqlite.
#define ODBC_INSTANTIATE_FOR_DRIVERS(suite)                                                    \
    INSTANTIATE_TEST_SUITE_P(Drivers, suite, ::testing::Values("sqlite", "postgres"),          \
                             [](const ::testing::TestParamInfo<std::string>& info) { return info.param; })
