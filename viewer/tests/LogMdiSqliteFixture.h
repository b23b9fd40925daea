#pragma once

// The tests of a log window over the data source of the SQLite ODBC driver;
// skipped without the driver (failed in CI).

#include <string>

#include "LogMdiFixture.h"
#include "dbaccess/odbc/tests/OdbcTestSources.h"

namespace logmditest {

class LogMdiSqliteTest : public LogMdiTest {
protected:
    void SetUp() override {
        LogMdiTest::SetUp();
        const OdbcTestSource& source = OdbcTestSources::Get().Source("sqlite");
        ODBC_REQUIRE_SOURCE(source);
        dsn = source.dsn;
        SetUpSource();
    }

    // Fills the source's database and whatever else the test reads; dsn is set.
    virtual void SetUpSource() = 0;

    std::string dsn;
};

}  // namespace logmditest
