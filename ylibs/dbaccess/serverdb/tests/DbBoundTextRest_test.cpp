// The rest of a text that its bound buffer cut is read apart (SQLGetData on
// the bound column) only where the driver says it may be (SQL_GD_BOUND);
// elsewhere the buffer's start is the text, as the driver gave it. Both
// drivers here allow it: this program stands in for one that does not by
// answering SQLGetInfo in the driver manager's place, and counts the
// SQLGetData calls.

#include "ServerDbDriverTest.h"
#include "dbaccess/serverdb/DbEventCursorC.h"
#include "dbaccess/serverdb/DbQueryCodes.h"
#include "foundation/TextDecoding.h"

#include <dlfcn.h>
#include <sql.h>
#include <sqlext.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <utility>

namespace {

std::atomic<bool> refuseBound{false};
std::atomic<int> getDataCalls{0};

template <typename Function>
Function Next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" SQLRETURN SQL_API SQLGetInfo(SQLHDBC connection, SQLUSMALLINT type, SQLPOINTER value, SQLSMALLINT length,
                                        SQLSMALLINT* written) {
    static const auto next = Next<SQLRETURN(SQL_API*)(SQLHDBC, SQLUSMALLINT, SQLPOINTER, SQLSMALLINT, SQLSMALLINT*)>(
        "SQLGetInfo");
    const SQLRETURN rc = next(connection, type, value, length, written);
    if (type == SQL_GETDATA_EXTENSIONS && refuseBound && SQL_SUCCEEDED(rc))
        *static_cast<SQLUINTEGER*>(value) &= ~static_cast<SQLUINTEGER>(SQL_GD_BOUND);
    return rc;
}

extern "C" SQLRETURN SQL_API SQLGetData(SQLHSTMT statement, SQLUSMALLINT column, SQLSMALLINT type, SQLPOINTER value,
                                        SQLLEN length, SQLLEN* written) {
    static const auto next =
        Next<SQLRETURN(SQL_API*)(SQLHSTMT, SQLUSMALLINT, SQLSMALLINT, SQLPOINTER, SQLLEN, SQLLEN*)>("SQLGetData");
    ++getDataCalls;
    return next(statement, column, type, value, length, written);
}

namespace {

std::string Repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

class DbBoundTextRestTest : public ServerDbDriverTest {
protected:
    // One row whose Description, as the client reads it, is bytes.
    void InsertDescription(const std::string& bytes) {
        std::string literal;
        if (IsPostgres()) {
            // A client of ISO 8859-1 reads each character of the server as one byte.
            literal = "'" + Latin1ToUtf8(bytes.data(), static_cast<int>(bytes.size())) + "'";
        } else {
            literal = "CAST(X'";
            for (unsigned char c : bytes) literal += TempFormat("%02X", c);
            literal += "' AS TEXT)";
        }
        const std::string insert = "INSERT INTO RZEVNT VALUES (1, NULL, 'QQQ', 0, 'h', " + literal + ")";
        ASSERT_EQ(RunOn(dsn_, {"DELETE FROM RZEVNT", insert}), "");
    }

    // The Description the event cursor reads, on a connection of the client that reads bytes.
    std::string ReadDescription() {
        std::string reader = dsn_;
        if (IsPostgres()) {
            reader = dsn_ + "_latin1";
            static bool added = false;
            if (!std::exchange(added, true))
                OdbcTestSources::Get().AddDsn(reader, DsnBody(OdbcTestSources::Get().Source("postgres").dsn) +
                                                          "ConnSettings=SET search_path TO " + Schema() +
                                                          ";SET client_encoding TO 'LATIN1'\n");
        }
        DbEnvironmentC environment;
        EXPECT_TRUE(environment.Init(reader.c_str(), user_.c_str(), password_.c_str(), odbc_.get()));
        DbConnectionC* connection = environment.OpenConnection();
        EXPECT_TRUE(connection->Connect()) << connection->GetErrorText();
        std::string description = "<none>";
        {
            DbEventCursorC cursor(connection);
            DbResultC result;
            cursor.ExecuteRequest(result, DbRequestC(nullptr, nullptr, nullptr, nullptr, -1, nullptr, 7, 0));
            EXPECT_EQ(result.status, 0) << result.message.CStr();
            const DbRequestBaseC* row = nullptr;
            if (result.handle != -1 && cursor.NextRow(result, &row) && row->GetDescription() != nullptr)
                description = row->GetDescription();
            EXPECT_EQ(result.detail, 0) << result.message.CStr();
            cursor.CloseQuery(result, true);
        }
        environment.CloseConnection(connection);
        return description;
    }
};

// UTF-8 in its bound bytes, a byte that is not UTF-8 beyond them: read
// whole, the text is ISO 8859-1; its buffer alone is UTF-8.
TEST_P(DbBoundTextRestTest, TheRestIsReadOnlyWhereTheDriverAllowsIt) {
    const std::string ae = "\xC3\xA4";
    const std::string bytes = Repeat(ae, DbEventCursorC::kTextBytes / 2) + "\xFF";
    InsertDescription(bytes);
    struct Case {
        bool refused;
        std::string description;
        bool readApart;
    };
    const Case cases[] = {
        {false, Repeat("\xC3\x83\xC2\xA4", DbEventCursorC::kTextCapacity / 2), true},
        {true, Repeat(ae, DbEventCursorC::kTextCapacity), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refused ? "refused" : "allowed");
        refuseBound = c.refused;
        getDataCalls = 0;
        EXPECT_EQ(ReadDescription(), c.description);
        EXPECT_EQ(getDataCalls > 0, c.readApart) << getDataCalls;
    }
    refuseBound = false;
}

SERVERDB_INSTANTIATE_FOR_DRIVERS(DbBoundTextRestTest);

}  // namespace
